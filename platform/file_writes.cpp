/*
 * Pushes a buffer through write until nothing is left, and flushes a directory on a best-effort
 * basis, with failures there going unreported.
 */
#include "platform/file_writes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fileWrites {

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // write sets errno only when it returns -1, so a zero return needs one put in for
                // the caller.
                errno = ENOSPC;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

void syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace fileWrites
