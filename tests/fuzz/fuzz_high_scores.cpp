// Any bytes as "data.dat": the table must hold the file's first bytes as stored,
// and ranking and inserting scores on whatever it holds must keep to the rules.
// The loader reads the file from the working directory, so each run steps into a
// private temporary directory and back out, leaving libFuzzer's relative paths alone.
#include "frontend/high_scores.h"
#include "platform/window.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

// A save waiting for another copy's lock lets the window refresh; this target
// builds no window, and no other copy holds the lock of its private folder.
namespace gameWindow {
void waitForNextRefresh() {}
} // namespace gameWindow

namespace {

// Input bytes after the table's, up to a zero byte, are the name new entries get.
constexpr std::size_t NAME_OFFSET = HIGH_SCORE_FILE_BYTES;
constexpr std::size_t MAX_NAME_BYTES = 2 * HIGH_SCORE_NAME_SIZE;
constexpr const char* MEMORY_DIRECTORY = "/dev/shm";
constexpr const char* DISK_DIRECTORY = "/tmp";

std::string workDirectory;
int startDirectory = -1;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void removeWorkDirectory() {
    std::remove((workDirectory + "/" + HIGH_SCORE_FILE).c_str());
    std::remove((workDirectory + "/" + HIGH_SCORE_FILE + HIGH_SCORE_LOCK_SUFFIX).c_str());
    rmdir(workDirectory.c_str());
}

class InWorkDirectory {
  public:
    InWorkDirectory() { check(chdir(workDirectory.c_str()) == 0); }
    ~InWorkDirectory() { check(fchdir(startDirectory) == 0); }
    InWorkDirectory(const InWorkDirectory&) = delete;
    InWorkDirectory& operator=(const InWorkDirectory&) = delete;
};

std::vector<HighScoreEntry> entriesOf(const HighScoreTable& table) {
    std::vector<HighScoreEntry> entries;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        entries.push_back(table.entry(i));
    }
    return entries;
}

bool sameEntry(const HighScoreEntry& a, const HighScoreEntry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// placeFor must answer the first entry below the score, or NO_PLACE if none is.
void checkPlace(const HighScoreTable& table, std::int32_t score, int place) {
    const int end = place == NO_PLACE ? HIGH_SCORE_COUNT : place;
    check(place == NO_PLACE || (place >= 0 && place < HIGH_SCORE_COUNT));
    for (int i = 0; i < end; ++i) {
        check(table.entry(i).score >= score);
    }
    check(place == NO_PLACE || table.entry(place).score < score);
}

void checkInsertion(const std::vector<HighScoreEntry>& before, const HighScoreTable& table,
                    int place, const std::string& name, std::int32_t score) {
    for (int i = 0; i < place; ++i) {
        check(sameEntry(table.entry(i), before[static_cast<std::size_t>(i)]));
    }
    check(table.entry(place).score == score);
    check(nameOf(table.entry(place)) ==
          name.substr(0, static_cast<std::size_t>(HIGH_SCORE_NAME_SIZE)));
    for (int i = place + 1; i < HIGH_SCORE_COUNT; ++i) {
        check(sameEntry(table.entry(i), before[static_cast<std::size_t>(i - 1)]));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every run writes the file: a memory-backed directory runs many times faster.
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr) {
        base = access(MEMORY_DIRECTORY, W_OK) == 0 ? MEMORY_DIRECTORY : DISK_DIRECTORY;
    }
    std::string pattern = std::string(base) + "/zorblax-fuzz-XXXXXX";
    startDirectory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (startDirectory < 0 || mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz_high_scores: no working directory");
        std::abort();
    }
    workDirectory = pattern;
    std::atexit(removeWorkDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InWorkDirectory inWorkDirectory;
    {
        std::ofstream file(HIGH_SCORE_FILE, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    HighScoreTable table;
    table.loadOrCreate();

    // As stored: a short file leaves the rest zero, bytes after the table are ignored.
    unsigned char expected[HIGH_SCORE_FILE_BYTES] = {};
    std::memcpy(expected, data, std::min(size, sizeof expected));
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        check(std::memcmp(&table.entry(i), expected + i * HIGH_SCORE_ENTRY_BYTES,
                          HIGH_SCORE_ENTRY_BYTES) == 0);
        check(nameOf(table.entry(i)).size() <= static_cast<std::size_t>(HIGH_SCORE_NAME_SIZE));
    }

    const std::size_t nameOffset = std::min(size, NAME_OFFSET);
    const char* nameBytes = reinterpret_cast<const char*>(data) + nameOffset;
    const std::string name(nameBytes,
                           strnlen(nameBytes, std::min(size - nameOffset, MAX_NAME_BYTES)));

    // Scores at the ends of the range and next to every stored score.
    std::vector<std::int32_t> scores = {std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max(), 0};
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        const std::int32_t stored = table.entry(i).score;
        scores.push_back(stored);
        if (stored < std::numeric_limits<std::int32_t>::max()) {
            scores.push_back(stored + 1);
        }
    }
    for (const std::int32_t score : scores) {
        const int place = table.placeFor(score);
        checkPlace(table, score, place);
        if (place != NO_PLACE) {
            const std::vector<HighScoreEntry> before = entriesOf(table);
            table.insertAt(place, name.c_str(), score);
            checkInsertion(before, table, place, name, score);
        }
    }
    return 0;
}
