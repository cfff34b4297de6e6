#include "frontend/high_scores.h"

#include "platform/files.h"
#include "platform/journal.h"
#include "platform/window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// The file holds the entries' bytes as they lie in memory, which is the stored
// little-endian format only on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "data.dat is little-endian");

namespace {

struct DefaultEntry {
    std::int32_t score;
    const char* name;
};

// Written when there is no file yet. The blanks belong to the names, and
// "plundak, quorlip" fills its field with no zero byte.
const DefaultEntry DEFAULT_TABLE[HIGH_SCORE_COUNT] = {
    {500, "Code By quorlip"},  {500, "gfx by brumox  "}, {500, "snds by fleevo"},
    {500, "plundak, quorlip"}, {400, "this game beats"}, {400, "your saturday  "},
    {400, "moviestar by a "},  {400, "   longshoot   "}, {400, "aaaaaaaaaaaaaaa"},
    {100, "yeah           "},
};

constexpr const char* CREATE_FAILURE_MESSAGE = "Error making new data file..!!";
// Tries for the lock are this far apart at least, by the live clock.
constexpr auto LOCK_RETRY = std::chrono::milliseconds(1000 / gameWindow::REFRESH_HZ);

using Table = HighScoreEntry[HIGH_SCORE_COUNT];

std::string tablePath = HIGH_SCORE_FILE;
SaveInterruption saveInterruption = nullptr;

// Up to 16 characters; a shorter name gets its zero byte and zeros after it.
void storeName(char (&field)[HIGH_SCORE_NAME_SIZE], const char* name) {
    const std::size_t length = strnlen(name, HIGH_SCORE_NAME_SIZE);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, length);
}

void fillWithDefaults(Table& table) {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        table[i].score = DEFAULT_TABLE[i].score;
        storeName(table[i].name, DEFAULT_TABLE[i].name);
    }
}

void copyTable(Table& to, const Table& from) {
    std::memcpy(to, from, sizeof(Table));
}

bool sameTable(const Table& a, const Table& b) {
    return std::memcmp(a, b, sizeof(Table)) == 0;
}

std::string errorText(int error) {
    return std::strerror(error);
}

void sayFailure(const char* what, const std::string& reason) {
    std::cout << what << ' ' << tablePath << ": " << reason << std::endl;
}

using ReadOutcome = journal::TableOutcome;

// A replay fails a read or a write of the file where its journal says the run's
// did, and does not know why.
constexpr const char* REPLAYED_FAILURE = "as when the run was recorded";

// Why the last read or write of the file failed, for the console.
std::string readFailure;
std::string writeFailure;

// Up to a whole table of the file's bytes. Never blocks on a pipe or a device
// put in the table's place.
ReadOutcome readTableBytes(std::string& bytes) {
    if (files::readStart(tablePath, HIGH_SCORE_FILE_BYTES, bytes)) {
        return ReadOutcome::Found;
    }
    const int error = errno;
    readFailure = files::readFailureText(error);
    return error == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
}

// Every read of the table goes through here, at start-up and again under the
// lock of a save, and through the journal: a recorded run notes what it read,
// and a replay is given that instead of reading the player's file. Fills
// `table` with up to its first 200 bytes, the rest zero.
ReadOutcome readTableFile(Table& table, std::string& reason) {
    readFailure = REPLAYED_FAILURE;
    std::string bytes;
    const ReadOutcome outcome = journal::passTableRead(bytes, readTableBytes);
    std::memset(table, 0, sizeof(Table));
    std::memcpy(table, bytes.data(), std::min(bytes.size(), sizeof(Table)));
    reason = readFailure;
    return outcome;
}

// An exclusive flock on the lock file beside the table, from construction to
// destruction. The lock file is never followed through a link. Another copy's
// lock is waited for HIGH_SCORE_LOCK_WAIT_MS at most, by the live clock: the
// journaled clock and sleep would make a replay wait too, and a copy stopped
// while holding the lock would freeze this one. The window goes on meanwhile.
class TableLock {
  public:
    TableLock() {
        if (journal::replaying()) {
            return; // a replay touches none of the player's files
        }
        const std::string lockPath = tablePath + HIGH_SCORE_LOCK_SUFFIX;
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                    files::NEW_FILE_MODE);
        if (fd < 0) {
            failure = lockPath + ": " + errorText(errno);
            return;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point giveUp =
            Clock::now() + std::chrono::milliseconds(HIGH_SCORE_LOCK_WAIT_MS);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                failure = lockPath + ": " + errorText(errno);
                return;
            }
            const Clock::time_point tried = Clock::now();
            if (tried >= giveUp) {
                failure = "another copy of the game holds " + lockPath;
                heldElsewhere = true;
                return;
            }
            // Shows the window's picture again and acts on its close button;
            // without pacing (or a window) it may not wait at all.
            gameWindow::waitForNextRefresh();
            std::this_thread::sleep_until(tried + LOCK_RETRY);
        }
    }
    ~TableLock() {
        if (fd >= 0) {
            ::close(fd); // releases the lock
        }
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool held() const { return failure.empty(); }
    // Whether another copy kept the lock for the whole wait.
    bool busy() const { return heldElsewhere; }
    const std::string& reason() const { return failure; }

  private:
    int fd = -1;
    std::string failure;
    bool heldElsewhere = false;
};

// A replay takes no lock, so a lock not had goes into the journal as a read
// that found the table unreadable (nothing is read): the replay, given that
// read, gives up on the table just as this run did.
void noteNoLock() {
    std::string none;
    journal::passTableRead(none, [](std::string&) { return ReadOutcome::Unreadable; });
}

// Truncating the table and writing it in place would leave an empty or partial
// table after a crash or a full disk: it is replaced whole.
bool writeTableBytes(const std::string& bytes) {
    if (!files::replaceWhole(tablePath, bytes, saveInterruption)) {
        writeFailure = errorText(errno);
        return false;
    }
    return true;
}

// Every write of the table goes through the journal: a replay's table goes
// nowhere the player keeps scores, and a write that failed in the recorded run
// fails in its replay too, so the same entries stay unsaved.
bool writeTableFile(const Table& table, std::string& reason) {
    writeFailure = REPLAYED_FAILURE;
    const std::string bytes(reinterpret_cast<const char*>(table), sizeof(Table));
    if (!journal::passTableWrite(bytes, writeTableBytes)) {
        reason = writeFailure;
        return false;
    }
    return true;
}

} // namespace

std::string nameOf(const HighScoreEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, HIGH_SCORE_NAME_SIZE));
}

const std::string& highScoreFilePath() {
    return tablePath;
}

void setHighScoreFilePath(const std::string& path) {
    tablePath = path;
}

void HighScoreTable::loadOrCreate() {
    unsaved.clear();
    std::string reason;
    ReadOutcome outcome = readTableFile(entries, reason);
    bool created = false;
    if (outcome == ReadOutcome::Missing) {
        // Another copy may be creating it at this moment: look again under the lock.
        const TableLock lock;
        if (!lock.held()) {
            reason = lock.reason();
            noteNoLock(); // a replay plays the defaults too, and writes nothing
        } else if ((outcome = readTableFile(entries, reason)) == ReadOutcome::Missing) {
            fillWithDefaults(entries);
            created = writeTableFile(entries, reason);
        }
    }
    if (outcome == ReadOutcome::Missing && !created) {
        // Played with the defaults in memory; the next save tries again.
        std::cout << CREATE_FAILURE_MESSAGE << std::endl;
        sayFailure("Unable to save", reason);
        fillWithDefaults(entries);
    } else if (outcome == ReadOutcome::Unreadable) {
        // Played with the defaults in memory; the file is left as it is.
        sayFailure("Unable to read", reason);
        fillWithDefaults(entries);
    }
    copyTable(stored, entries);
}

int HighScoreTable::placeFor(std::int32_t score) const {
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        if (entries[i].score < score) {
            return i;
        }
    }
    return NO_PLACE;
}

void HighScoreTable::insertAt(int position, const char* name, std::int32_t score) {
    for (int k = HIGH_SCORE_COUNT - 1; k > position; --k) {
        entries[k] = entries[k - 1];
    }
    storeName(entries[position].name, name);
    entries[position].score = score;
}

int HighScoreTable::saveWithNewEntry(int position, const char* name, std::int32_t score) {
    insertAt(position, name, score);
    const HighScoreEntry added = entries[position];
    unsaved.push_back(added);
    save();
    // Another copy's save may have moved it, or left no room for it.
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        if (std::memcmp(&entries[i], &added, sizeof added) == 0) {
            return i;
        }
    }
    return NO_PLACE;
}

bool HighScoreTable::save() {
    left.clear();
    TableLock lock;
    if (!lock.held()) {
        noteNoLock();
        sayFailure("Unable to save", lock.busy()
                                         ? lock.reason() + "; the entry is saved with the next save"
                                         : lock.reason());
        return false;
    }
    std::string reason;
    Table onDisk;
    const ReadOutcome outcome = readTableFile(onDisk, reason);
    if (outcome == ReadOutcome::Unreadable) {
        // Whatever is there, it is not a table this game can read: left alone.
        sayFailure("Unable to save", reason);
        return false;
    }
    // What the file holds before this save, as far as this copy knows it, and
    // the entries it has not saved yet: what falls out of that leaves the table.
    std::vector<HighScoreEntry> before(unsaved);
    const Table& known = outcome == ReadOutcome::Found ? onDisk : stored;
    before.insert(before.end(), known, known + HIGH_SCORE_COUNT);
    // Another copy saved since this one last read or wrote: its table, with
    // this one's new entries put where they now belong.
    if (outcome == ReadOutcome::Found && !sameTable(onDisk, stored)) {
        HighScoreTable merged;
        copyTable(merged.entries, onDisk);
        for (const HighScoreEntry& added : unsaved) {
            const int place = merged.placeFor(added.score);
            if (place != NO_PLACE) {
                merged.insertAt(place, "", added.score);
                merged.entries[place] = added;
            }
        }
        copyTable(entries, merged.entries);
        copyTable(stored, onDisk);
    }
    if (!writeTableFile(entries, reason)) {
        sayFailure("Unable to save", reason);
        return false;
    }
    copyTable(stored, entries);
    unsaved.clear();
    for (const HighScoreEntry& entry : before) {
        const auto same = [&entry](const HighScoreEntry& other) {
            return std::memcmp(&entry, &other, sizeof entry) == 0;
        };
        if (std::none_of(entries, entries + HIGH_SCORE_COUNT, same) &&
            std::none_of(left.begin(), left.end(), same)) {
            left.push_back(entry);
        }
    }
    return true;
}

void setSaveInterruption(SaveInterruption interruption) {
    saveInterruption = interruption;
}
