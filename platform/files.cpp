/*
 * Reads files up to a size limit and replaces them as a whole, reporting failures through errno.
 * Both readers share readUpTo and differ only in what happens to a file that is too long.
 * replaceWhole writes a temporary file beside the target, syncs it, renames it over the target and
 * then syncs the folder, so a reader of the path finds either the old contents or the new. Cleanup
 * calls can change errno, so the first error is saved before them and put back after.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Closes `fd`, keeping the errno of the failure that made us give up.
bool failAndClose(int fd, int error, std::string& bytes) {
    ::close(fd);
    // Bytes read before the failure are dropped, so a caller never gets part of a file together
    // with false.
    bytes.clear();
    errno = error;
    return false;
}

bool readUpTo(const std::string& path, std::size_t maxBytes, bool longerIsError,
              std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, since the file type is
    // checked only afterwards. O_NOCTTY keeps a terminal from becoming the process's controlling
    // one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat about {};
    if (::fstat(fd, &about) != 0) {
        return failAndClose(fd, errno, bytes);
    }
    // The open descriptor is examined, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (!S_ISREG(about.st_mode)) {
        return failAndClose(fd, S_ISDIR(about.st_mode) ? EISDIR : EINVAL, bytes);
    }
    char buffer[65536];
    while (true) {
        // One byte past the limit tells a file that is too long from one that fits.
        const std::size_t room = maxBytes - bytes.size() + (longerIsError ? 1 : 0);
        // With a limit of 10, readStart stops here after 10 bytes, while readWhole asks for an
        // 11th and fails with EFBIG if it comes.
        if (room == 0) {
            break;
        }
        const ssize_t got = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failAndClose(fd, errno, bytes);
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) {
            return failAndClose(fd, EFBIG, bytes);
        }
    }
    ::close(fd);
    return true;
}

} // namespace

bool readWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    return readUpTo(path, maxBytes, true, bytes);
}

bool readStart(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    return readUpTo(path, maxBytes, false, bytes);
}

std::string readFailureText(int error) {
    // readUpTo sets EINVAL itself for a pipe or device, where the system's own text would not tell
    // the reader what is wrong.
    return error == EINVAL ? "not a regular file" : std::strerror(error);
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that returns 0 sets no errno, so one is set for the caller.
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a" gives "/", because the part before the slash would be empty; "a/b" gives "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

mode_t newFileMode() {
    // umask can only be read by setting it; the game has one thread that makes files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return NEW_FILE_MODE & ~mask;
}

int makeTemporary(const std::string& path, std::string& temporary) {
    // The same folder keeps both names on one file system, which rename needs. mkostemp replaces
    // the X's in place, so temporary then holds the real name.
    temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    // mkostemp makes the file 0600; it gets the mode any new one would.
    if (fd >= 0 && ::fchmod(fd, newFileMode()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool replaceWhole(const std::string& path, const std::string& bytes, void (*beforeRename)()) {
    std::string temporary;
    const int fd = makeTemporary(path, temporary);
    if (fd < 0) {
        return false;
    }
    // The data is synced before the rename; otherwise a power cut could leave the final name on a
    // file whose contents never reached the disk.
    const bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    if (beforeRename != nullptr) {
        // At this point the new contents are on disk but the path still leads to the old file.
        beforeRename();
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The rename has already happened, so a folder that cannot be synced does not turn the result
    // into a failure.
    syncFolder(folderOf(path));
    return true;
}

std::string configFilePath(const char* name) {
    const std::string inConfig = std::string("/zorblax/") + name;
    // Relative places are to be ignored, as the XDG base directories say.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return config + inConfig;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.config" + inConfig;
    }
    // With neither variable set to an absolute path there is no place for the file, and the caller
    // gets an empty string.
    return {};
}

} // namespace files
