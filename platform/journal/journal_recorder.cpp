#include "platform/journal/journal_recorder.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Written out in pieces of about this size: a killed run loses little, and an
// idle menu does not write every frame.
constexpr std::size_t FLUSH_BYTES = 512;
constexpr mode_t NEW_FILE_MODE = 0666;

// The part of `bytes` from `from` on.
bool writeFrom(int fd, const std::string& bytes, std::size_t from) {
    return files::writeAll(fd, bytes.data() + from, bytes.size() - from);
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

} // namespace

JournalRecorder::JournalRecorder(const std::string& path, const std::string& programVersion)
    : path(path), partPath(path + ".part") {
    header.programVersion = programVersion;
    fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, NEW_FILE_MODE);
    if (fd < 0) {
        fail(partPath, errno);
        return;
    }
    // A link in its place is refused (O_NOFOLLOW), not written through. Two
    // copies of the game in one directory must not write one file together.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        if (error == EWOULDBLOCK) {
            if (!reported) {
                reported = true;
                std::printf("%s: another copy of the game is recording there; this run is not "
                            "recorded\n",
                            partPath.c_str());
            }
            return;
        }
        fail(partPath, error);
        return;
    }
    if (::ftruncate(fd, 0) != 0) {
        fail(partPath, errno);
    }
}

JournalRecorder::~JournalRecorder() {
    close();
}

void JournalRecorder::fail(const std::string& file, int error) {
    if (fd >= 0) {
        // What was written is of no use, and a full disk wants the space back.
        ::unlink(partPath.c_str());
        ::close(fd);
        fd = -1;
    }
    report(file, error);
}

void JournalRecorder::report(const std::string& file, int error) {
    if (!reported) {
        reported = true;
        std::printf("%s: cannot write the journal (%s); the game goes on\n", file.c_str(),
                    std::strerror(error));
        std::fflush(stdout);
    }
}

void JournalRecorder::key(int virtualKey, std::uint16_t answer) {
    writer.key(virtualKey, answer);
    recorded();
}

void JournalRecorder::tick(std::uint32_t answer) {
    writer.tick(answer);
    recorded();
}

void JournalRecorder::sleep(std::uint32_t milliseconds) {
    writer.sleep(milliseconds);
    recorded();
}

void JournalRecorder::tableRead(journal::TableOutcome outcome, const std::string& bytes) {
    if (!headerKnown) {
        headerKnown = true;
        header.tableOutcome = outcome;
        header.table = bytes.substr(0, journalFormat::MAX_TABLE_BYTES);
    } else {
        writer.tableRead(outcome, bytes);
    }
    const bool found = outcome == journal::TableOutcome::Found;
    trailer.tableDigest = journalFormat::tableDigest(found ? bytes : std::string());
    recorded();
}

void JournalRecorder::tableWritten(const std::string& bytes) {
    trailer.tableDigest = journalFormat::tableDigest(bytes);
}

void JournalRecorder::gameEnded(std::int32_t score) {
    trailer.scores.push_back(score);
}

void JournalRecorder::recorded() {
    records += writer.takeRecords();
    if (records.size() - recordsOnDisk >= FLUSH_BYTES) {
        flush();
    }
}

void JournalRecorder::flush() {
    if (fd < 0 || !headerKnown) {
        return;
    }
    if (!headerOnDisk) {
        if (!writeFrom(fd, journalFormat::encodeHeader(header), 0)) {
            fail(partPath, errno);
            return;
        }
        headerOnDisk = true;
    }
    if (!writeFrom(fd, records, recordsOnDisk)) {
        fail(partPath, errno);
        return;
    }
    recordsOnDisk = records.size();
}

std::string JournalRecorder::wholeJournal() const {
    return journalFormat::encodeHeader(header) + records + writer.ending(trailer);
}

bool JournalRecorder::keepCopy(const std::string& copyPath) {
    records += writer.takeRecords();
    const std::string temporary = copyPath + ".part";
    const int copy = ::open(temporary.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, NEW_FILE_MODE);
    if (copy < 0) {
        report(temporary, errno);
        return false;
    }
    const bool written = writeFrom(copy, wholeJournal(), 0) && ::fsync(copy) == 0;
    const int error = errno;
    const bool closed = ::close(copy) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), copyPath.c_str()) != 0) {
        const int renameError = written && closed ? errno : error;
        ::unlink(temporary.c_str());
        report(copyPath, renameError);
        return false;
    }
    files::syncFolder(directoryOf(copyPath));
    return true;
}

void JournalRecorder::close() {
    if (fd < 0) {
        return;
    }
    records += writer.takeRecords();
    headerKnown = true; // a run that never read the table found none
    flush();
    if (fd < 0) {
        return;
    }
    if (!writeFrom(fd, writer.ending(trailer), 0) || ::fsync(fd) != 0) {
        fail(partPath, errno);
        return;
    }
    // Renamed while still locked, so no other copy starts on the finished file.
    if (::rename(partPath.c_str(), path.c_str()) != 0) {
        fail(path, errno);
        return;
    }
    ::close(fd);
    fd = -1;
    files::syncFolder(directoryOf(path));
}
