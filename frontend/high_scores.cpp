#include "frontend/high_scores.h"

#include "platform/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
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

// Like a plain output file stream: read and write for everyone the umask allows.
constexpr mode_t NEW_FILE_MODE = 0666;

SaveInterruption saveInterruption = nullptr;

// Up to 16 characters; a shorter name gets its zero byte and zeros after it.
void storeName(char (&field)[HIGH_SCORE_NAME_SIZE], const char* name) {
    const std::size_t length = strnlen(name, HIGH_SCORE_NAME_SIZE);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, name, length);
}

bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// Makes the rename itself survive a power cut; the data is already on disk.
void syncWorkingDirectory() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Up to a whole table of the file's bytes; false when it cannot be opened.
bool readTableFile(std::string& bytes) {
    highScoreFile.open(HIGH_SCORE_FILE, std::ios::in | std::ios::binary);
    if (!highScoreFile.is_open()) {
        highScoreFile.clear();
        return false;
    }
    char buffer[HIGH_SCORE_FILE_BYTES] = {};
    highScoreFile.read(buffer, HIGH_SCORE_FILE_BYTES);
    bytes.assign(buffer, static_cast<std::size_t>(highScoreFile.gcount()));
    highScoreFile.close();
    highScoreFile.clear();
    return true;
}

} // namespace

std::string nameOf(const HighScoreEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, HIGH_SCORE_NAME_SIZE));
}

void HighScoreTable::loadOrCreate() {
    std::memset(entries, 0, sizeof entries);
    // A replay reads the table its journal recorded, and writes none.
    std::string bytes;
    if (journal::passTableRead(bytes, readTableFile)) {
        std::memcpy(entries, bytes.data(), std::min(bytes.size(), sizeof entries));
        return;
    }

    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        entries[i].score = DEFAULT_TABLE[i].score;
        storeName(entries[i].name, DEFAULT_TABLE[i].name);
    }
    if (!journal::tableWriteAllowed(reinterpret_cast<const char*>(entries), sizeof entries)) {
        return;
    }
    std::ofstream created(HIGH_SCORE_FILE, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!created.is_open()) {
        std::cout << "Error making new data file..!!" << std::endl;
        std::exit(EXIT_SUCCESS);
    }
    created.write(reinterpret_cast<const char*>(entries), sizeof entries);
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

// Truncating "data.dat" and writing it in place would leave an empty or partial
// table after a crash or a full disk. The new table goes to a temporary file
// that replaces the old one in a single rename, only once it is whole on disk.
void HighScoreTable::save() const {
    if (!journal::tableWriteAllowed(reinterpret_cast<const char*>(entries), sizeof entries)) {
        return;
    }
    const int fd =
        ::open(HIGH_SCORE_TEMP_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, NEW_FILE_MODE);
    if (fd < 0) {
        return;
    }
    const bool written =
        writeAll(fd, reinterpret_cast<const char*>(entries), sizeof entries) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(HIGH_SCORE_TEMP_FILE);
        return;
    }
    if (saveInterruption != nullptr) {
        saveInterruption();
    }
    if (::rename(HIGH_SCORE_TEMP_FILE, HIGH_SCORE_FILE) != 0) {
        ::unlink(HIGH_SCORE_TEMP_FILE);
        return;
    }
    syncWorkingDirectory();
}

void setSaveInterruption(SaveInterruption interruption) {
    saveInterruption = interruption;
}
