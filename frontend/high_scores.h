// The ten best scores with their names, kept in "data.dat" in the working
// directory. The file is the table in memory byte for byte: ten 20-byte entries,
// best first, with no header.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

constexpr const char* HIGH_SCORE_FILE = "data.dat";
// A save writes here first and then renames over HIGH_SCORE_FILE.
constexpr const char* HIGH_SCORE_TEMP_FILE = "data.dat.tmp";

constexpr int HIGH_SCORE_COUNT = 10;
constexpr int HIGH_SCORE_NAME_SIZE = 16;
constexpr int HIGH_SCORE_ENTRY_BYTES = 20;
constexpr int HIGH_SCORE_FILE_BYTES = HIGH_SCORE_COUNT * HIGH_SCORE_ENTRY_BYTES;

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

class HighScoreTable {
  public:
    // Reads HIGH_SCORE_FILE as stored (a short file leaves the rest zero), or
    // creates it with the default table. If it can do neither, prints
    // "Error making new data file..!!" and ends the process with status 0.
    void loadOrCreate();

    // Index of the first entry whose score is strictly lower, or NO_PLACE.
    int placeFor(std::int32_t score) const;

    // Moves the entries from position on down one place, the last one dropping
    // out, and stores the new entry at position. Longer names keep 16 characters.
    void insertAt(int position, const char* name, std::int32_t score);

    // Replaces HIGH_SCORE_FILE with the table. Silent on failure; the old file
    // then stays whole, and the table in memory is unchanged either way.
    void save() const;

    HighScoreEntry& entry(int index) { return entries[index]; }
    const HighScoreEntry& entry(int index) const { return entries[index]; }

  private:
    HighScoreEntry entries[HIGH_SCORE_COUNT] = {};
};

// Called by save between writing the temporary file and renaming it; lets a test
// stop a save where a crash or a kill would. Null (the default) does nothing.
using SaveInterruption = void (*)();
void setSaveInterruption(SaveInterruption interruption);

extern HighScoreTable highScores;
extern std::ifstream highScoreFile;
