#include "platform/journal.h"

#include "platform/journal/journal_backend.h"
#include "platform/journal/journal_format.h"
#include "platform/journal/journal_recorder.h"
#include "platform/journal/journal_replayer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace journal {

namespace {

// Far above any real run (hours of play are a few hundred kilobytes); a bigger
// file is refused before it is read into memory.
constexpr off_t MAX_JOURNAL_BYTES = 64 * 1024 * 1024;

// Kept for the life of the process: destructors of other globals may still
// call the services after exit() has begun.
JournalRecorder* recorder = nullptr;
JournalReplayer* replayer = nullptr;
bool verifyOnly = false;

void closeAtExit() {
    if (recorder) {
        recorder->close();
    }
}

// The whole file, or false with errno set (EFBIG when it is too big).
bool readWholeFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat about {};
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode) || about.st_size > MAX_JOURNAL_BYTES) {
        const int error = S_ISDIR(about.st_mode) ? EISDIR : S_ISREG(about.st_mode) ? EFBIG : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > static_cast<std::size_t>(MAX_JOURNAL_BYTES)) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
    }
    ::close(fd);
    return true;
}

} // namespace

void startRecording(const std::string& path, const std::string& programVersion) {
    recorder = new JournalRecorder(path, programVersion);
    std::atexit(closeAtExit);
}

int startReplay(const std::string& path, bool verify) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        std::fprintf(stderr, "%s: cannot read the journal (%s)\n", path.c_str(),
                     std::strerror(errno));
        return EXIT_BAD_JOURNAL;
    }
    journalFormat::Journal journal;
    const journalFormat::ReadStatus status = journalFormat::readJournal(bytes, journal);
    if (status != journalFormat::ReadStatus::Ok) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), journalFormat::describe(status));
        return EXIT_BAD_JOURNAL;
    }
    replayer = new JournalReplayer(path, std::move(journal), verify);
    verifyOnly = verify;
    return EXIT_SUCCESS;
}

bool recording() {
    return recorder != nullptr;
}

bool replaying() {
    return replayer != nullptr;
}

bool verifying() {
    return replayer != nullptr && verifyOnly;
}

TableOutcome passTableRead(std::string& bytes, TableOutcome (*readFile)(std::string& bytes)) {
    if (replayer) {
        return replayer->tableRead(bytes);
    }
    const TableOutcome outcome = readFile(bytes);
    if (recorder) {
        recorder->tableRead(outcome, bytes);
    }
    return outcome;
}

bool passTableWrite(const char* bytes, std::size_t size) {
    const std::string table(bytes, size);
    if (replayer) {
        replayer->tableWritten(table);
        return false;
    }
    if (recorder) {
        recorder->tableWritten(table);
    }
    return true;
}

void noteGameEnd(std::int32_t score) {
    if (replayer) {
        replayer->gameEnded(score);
    } else if (recorder) {
        recorder->gameEnded(score);
    }
}

bool keepCopy(const std::string& path) {
    return recorder != nullptr && recorder->keepCopy(path);
}

int endOfRun(int status) {
    if (replayer) {
        return replayer->endOfRun(status);
    }
    if (recorder) {
        recorder->close();
    }
    return status;
}

std::uint16_t replayKey(int virtualKey) {
    return replayer->key(virtualKey);
}

std::uint32_t replayTick() {
    return replayer->tick();
}

void replaySleep(std::uint32_t milliseconds) {
    replayer->sleep(milliseconds);
}

void recordKey(int virtualKey, std::uint16_t answer) {
    if (recorder) {
        recorder->key(virtualKey, answer);
    }
}

void recordTick(std::uint32_t answer) {
    if (recorder) {
        recorder->tick(answer);
    }
}

void recordSleep(std::uint32_t milliseconds) {
    if (recorder) {
        recorder->sleep(milliseconds);
    }
}

} // namespace journal
