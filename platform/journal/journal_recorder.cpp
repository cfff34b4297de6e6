#include "platform/journal/journal_recorder.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Written out in pieces of about this size, and at least this often while
// records come: a killed run loses little, and an idle menu does not write
// every frame.
constexpr std::size_t FLUSH_BYTES = 512;
constexpr std::int64_t FLUSH_EVERY_MS = 1000;

// Two copies must not write one file together: the second records nothing.
void sayAnotherCopyRecords(const std::string& partPath) {
    std::printf("%s: another copy of the game is recording there; this run is not recorded\n",
                partPath.c_str());
    std::fflush(stdout);
}

// Every journal that cannot be written costs the player one line, and only that.
void sayCannotWrite(const std::string& file, const std::string& reason) {
    std::printf("%s: cannot write the journal (%s); the game goes on\n", file.c_str(),
                reason.c_str());
    std::fflush(stdout);
}

// The part of `bytes` from `from` on.
bool writeFrom(int fd, const std::string& bytes, std::size_t from) {
    return files::writeAll(fd, bytes.data() + from, bytes.size() - from);
}

std::int64_t liveMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether `fd` is still the file at `path`: a copy that took the name over
// between our making the file and locking it has the name now.
bool stillNamed(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Why a name that is there already cannot be recorded over, or "" for a
// regular file (a killed run's part file), which a fresh file may replace.
std::string refusal(const std::string& path) {
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0) {
        return std::strerror(errno);
    }
    if (S_ISLNK(found.st_mode)) {
        return std::strerror(ELOOP); // as O_NOFOLLOW says it
    }
    if (S_ISDIR(found.st_mode)) {
        return std::strerror(EISDIR);
    }
    return S_ISREG(found.st_mode) ? "" : "not a regular file";
}

} // namespace

JournalRecorder::JournalRecorder(const std::string& path, const std::string& programVersion)
    : path(path), partPath(path + journal::PART_SUFFIX) {
    header.programVersion = programVersion;
    lastFlushMs = liveMilliseconds();
    startPartFile();
}

JournalRecorder::~JournalRecorder() {
    close();
}

bool JournalRecorder::startPartFile() {
    // Only a file made here is ever written: a name found in place (a hard link
    // to another file, a FIFO, a link) is never opened for writing. The flock
    // tells a running copy's part file from a killed run's.
    fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                files::NEW_FILE_MODE);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, partPath)) {
            return true;
        }
        ::close(fd);
        fd = -1;
        sayAnotherCopyRecords(partPath);
        return false;
    }
    if (errno != EEXIST) {
        fail(partPath, std::strerror(errno));
        return false;
    }
    const std::string refused = refusal(partPath);
    if (!refused.empty()) {
        fail(partPath, refused);
        return false;
    }
    // Held while a fresh file takes the name, so that no other copy starts on it.
    const int found =
        ::open(partPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat about {};
    if (found < 0 || ::fstat(found, &about) != 0 || !S_ISREG(about.st_mode)) {
        // Something else took the name after the look above.
        const std::string reason = found < 0 ? std::strerror(errno) : "not a regular file";
        if (found >= 0) {
            ::close(found);
        }
        fail(partPath, reason);
        return false;
    }
    if (::flock(found, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(found);
        if (error == EWOULDBLOCK) {
            sayAnotherCopyRecords(partPath);
        } else {
            fail(partPath, std::strerror(error));
        }
        return false;
    }
    std::string temporary;
    fd = files::makeTemporary(partPath, temporary);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::rename(temporary.c_str(), partPath.c_str()) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::unlink(temporary.c_str());
            ::close(fd);
            fd = -1;
        }
        ::close(found);
        fail(partPath, std::strerror(error));
        return false;
    }
    ::close(found);
    return true;
}

void JournalRecorder::fail(const std::string& file, const std::string& reason) {
    if (fd >= 0) {
        // What was written is of no use, and a full disk wants the space back.
        ::unlink(partPath.c_str());
        ::close(fd);
        fd = -1;
    }
    sayCannotWrite(file, reason);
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
    const bool first = !headerKnown;
    if (first) {
        headerKnown = true;
        header.tableOutcome = outcome;
        header.table = bytes.substr(0, journalFormat::MAX_TABLE_BYTES);
    } else {
        writer.tableRead(outcome, bytes);
    }
    const bool found = outcome == journal::TableOutcome::Found;
    trailer.tableDigest = journalFormat::tableDigest(found ? bytes : std::string());
    records += writer.takeRecords();
    if (first) {
        flush(); // the header on disk at once, so that even a run killed early shows
    } else {
        recorded();
    }
}

void JournalRecorder::tableWritten(const std::string& bytes) {
    trailer.tableDigest = journalFormat::tableDigest(bytes);
}

void JournalRecorder::tableWriteFailed(const std::string& bytes) {
    // The table's digest stays the one the run tried to write, as in memory.
    writer.tableRead(journal::TableOutcome::Unreadable, bytes);
    recorded();
}

void JournalRecorder::gameEnded(std::int32_t score) {
    trailer.scores.push_back(score);
}

void JournalRecorder::file(journalFormat::FileOutcome outcome, const std::string& bytes) {
    writer.file(outcome, bytes);
    recorded();
}

void JournalRecorder::recorded() {
    records += writer.takeRecords();
    const std::size_t waiting = records.size() - recordsOnDisk;
    if (waiting >= FLUSH_BYTES ||
        (waiting > 0 && liveMilliseconds() - lastFlushMs >= FLUSH_EVERY_MS)) {
        flush();
    }
}

void JournalRecorder::flush() {
    if (fd < 0 || !headerKnown) {
        return;
    }
    lastFlushMs = liveMilliseconds();
    if (!headerOnDisk) {
        if (!writeFrom(fd, journalFormat::encodeHeader(header), 0)) {
            fail(partPath, std::strerror(errno));
            return;
        }
        headerOnDisk = true;
    }
    if (!writeFrom(fd, records, recordsOnDisk)) {
        fail(partPath, std::strerror(errno));
        return;
    }
    recordsOnDisk = records.size();
}

std::string JournalRecorder::wholeJournal() const {
    return journalFormat::encodeHeader(header) + records + writer.ending(trailer);
}

bool JournalRecorder::keepCopy(const std::string& copyPath) {
    records += writer.takeRecords();
    if (!files::replaceWhole(copyPath, wholeJournal())) {
        sayCannotWrite(copyPath, std::strerror(errno)); // the run's own journal goes on
        return false;
    }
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
        fail(partPath, std::strerror(errno));
        return;
    }
    // Renamed while still locked, so no other copy starts on the finished file.
    if (::rename(partPath.c_str(), path.c_str()) != 0) {
        fail(path, std::strerror(errno));
        return;
    }
    ::close(fd);
    fd = -1;
    files::syncFolder(files::folderOf(path));
}
