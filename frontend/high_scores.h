// The ten best scores with their names, kept in "data.dat" in the working
// directory. The file is the table in memory byte for byte: ten 20-byte entries,
// best first, with no header. The frontend and the program's start may include this.
#pragma once

#include "platform/journal.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* HIGH_SCORE_FILE = "data.dat";
// Beside the table: held with flock while a copy of the game reads the table
// again and replaces it (files::replaceWhole), so that two copies saving
// together keep both entries.
constexpr const char* HIGH_SCORE_LOCK_SUFFIX = ".lock";
// How long a save waits for another copy of the game to let go of the lock, the
// window going on meanwhile; the entry is then kept for the next save.
constexpr int HIGH_SCORE_LOCK_WAIT_MS = 3000;

constexpr int HIGH_SCORE_COUNT = 10;
constexpr int HIGH_SCORE_NAME_SIZE = 16;
constexpr int HIGH_SCORE_ENTRY_BYTES = 20;
constexpr int HIGH_SCORE_FILE_BYTES = HIGH_SCORE_COUNT * HIGH_SCORE_ENTRY_BYTES;
static_assert(HIGH_SCORE_FILE_BYTES == journal::MAX_TABLE_BYTES,
              "a journal holds every byte of the table the run read");

// placeFor's answer for a score that enters nowhere.
constexpr int NO_PLACE = -1;

// One row as stored: a little-endian signed score, then the name. A name shorter
// than 16 characters ends with a zero byte; one of exactly 16 has none.
struct HighScoreEntry {
    std::int32_t score;
    char name[HIGH_SCORE_NAME_SIZE];
};
static_assert(sizeof(HighScoreEntry) == HIGH_SCORE_ENTRY_BYTES, "entries are stored unpadded");

// The entry's name up to its zero byte or its 16th character, whichever comes first.
std::string nameOf(const HighScoreEntry& entry);

// The path of the table's file: HIGH_SCORE_FILE unless set otherwise. The lock
// file, the temporary files of a save and the kept journals lie beside it.
const std::string& highScoreFilePath();
void setHighScoreFilePath(const std::string& path);

class HighScoreTable {
  public:
    // Reads the table's file as stored (a short file leaves the rest zero), or,
    // where there is none, creates it with the default table. A file that cannot
    // be read or created is named on the console with the reason; the game then
    // plays the default table in memory.
    void loadOrCreate();

    // Index of the first entry whose score is strictly lower, or NO_PLACE.
    int placeFor(std::int32_t score) const;

    // Moves the entries from position on down one place, the last one dropping
    // out, and stores the new entry at position. Longer names keep 16 characters.
    void insertAt(int position, const char* name, std::int32_t score);

    // insertAt, then save: the entry is kept until it is saved, and goes where
    // it belongs in whatever another copy of the game saved meanwhile. Returns
    // where it stands then, or NO_PLACE if that table had no room for it.
    int saveWithNewEntry(int position, const char* name, std::int32_t score);

    // Replaces the table's file under the lock. When the file still holds what
    // this table last read or wrote, the table is written as it is; otherwise
    // the file is read again and this table's unsaved entries are inserted into
    // it, and that merged table becomes this one. A failure prints one line
    // naming the file and the reason; the old file then stays whole, and the
    // unsaved entries are tried again at the next save. A lock held by another
    // copy is waited for HIGH_SCORE_LOCK_WAIT_MS at most, the window refreshed
    // (and its close button heard) meanwhile. Returns whether it saved.
    bool save();

    // The entries the last save took out of the table as the file held it (and
    // of the entries not yet saved): those that fell off the end. Empty when
    // that save failed, since the file then still holds them.
    const std::vector<HighScoreEntry>& leftWithLastSave() const { return left; }

    HighScoreEntry& entry(int index) { return entries[index]; }
    const HighScoreEntry& entry(int index) const { return entries[index]; }

  private:
    HighScoreEntry entries[HIGH_SCORE_COUNT] = {};
    // The file's content as last read or written (the defaults where it could
    // not be created), and the entries added since that are not in it yet.
    HighScoreEntry stored[HIGH_SCORE_COUNT] = {};
    std::vector<HighScoreEntry> unsaved;
    std::vector<HighScoreEntry> left;
};

// Called by save between writing the temporary file and renaming it; lets a test
// stop a save where a crash or a kill would. Null (the default) does nothing.
using SaveInterruption = void (*)();
void setSaveInterruption(SaveInterruption interruption);

extern HighScoreTable highScores;
