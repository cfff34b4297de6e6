// The high-score table and its file "data.dat": the stored bytes, the rank
// rules, and saves that never destroy the table on disk.
#include "frontend/high_scores.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string entryBytes(std::int32_t score, const std::string& name) {
    const auto value = static_cast<std::uint32_t>(score);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    std::string field = name.substr(0, HIGH_SCORE_NAME_SIZE);
    field.resize(HIGH_SCORE_NAME_SIZE, '\0');
    return bytes + field;
}

// The table a first run must write, spelled out independently of the game's code.
std::string defaultFileBytes() {
    return entryBytes(500, "Code By quorlip") + entryBytes(500, "gfx by brumox  ") +
           entryBytes(500, "snds by fleevo") + entryBytes(500, "plundak, quorlip") +
           entryBytes(400, "this game beats") + entryBytes(400, "your saturday  ") +
           entryBytes(400, "moviestar by a ") + entryBytes(400, "   longshoot   ") +
           entryBytes(400, "aaaaaaaaaaaaaaa") + entryBytes(100, "yeah           ");
}

std::string bytesOf(const HighScoreEntry& entry) {
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

std::string bytesOf(const HighScoreTable& table) {
    std::string bytes;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        bytes += bytesOf(table.entry(i));
    }
    return bytes;
}

// Every test runs in a fresh empty working directory, since the table lives in
// the working directory's "data.dat".
class HighScoreFileTest : public ::testing::Test {
  protected:
    void TearDown() override { setSaveInterruption(nullptr); }

    HighScoreTable defaultTable() {
        HighScoreTable table;
        table.loadOrCreate();
        return table;
    }

    TempDirectory folder{"zorblax-scores"};
    WorkingDirectory inside{folder.path()};
};

TEST_F(HighScoreFileTest, FirstRunWritesTheDefaultTableByteForByte) {
    HighScoreTable table;
    table.loadOrCreate();

    const std::string file = readFile(HIGH_SCORE_FILE);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(HIGH_SCORE_FILE_BYTES));
    EXPECT_EQ(file, defaultFileBytes());
    EXPECT_EQ(bytesOf(table), file) << "the table in memory is the file";
    EXPECT_EQ(std::memchr(table.entry(3).name, '\0', HIGH_SCORE_NAME_SIZE), nullptr)
        << "a 16-character name has no zero byte";
    EXPECT_EQ(nameOf(table.entry(1)), "gfx by brumox  ");
    EXPECT_EQ(nameOf(table.entry(9)), "yeah           ");
}

TEST_F(HighScoreFileTest, ExistingFileIsUsedAsStoredAndLeftAlone) {
    // Out of order, with a negative score: nothing sorts or checks a stored table.
    std::string stored;
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        stored += entryBytes(i % 2 == 0 ? i * 7 : -i, "Name" + std::to_string(i));
    }
    writeFile(HIGH_SCORE_FILE, stored);

    HighScoreTable table;
    table.loadOrCreate();

    EXPECT_EQ(bytesOf(table), stored);
    EXPECT_EQ(table.entry(3).score, -3);
    EXPECT_EQ(nameOf(table.entry(3)), "Name3") << "names are not lower-cased by loading";
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), stored);
}

TEST_F(HighScoreFileTest, FileLengthOtherThan200FillsOnlyWhatItHolds) {
    const std::string full = defaultFileBytes();
    struct Case {
        const char* what;
        std::string stored;
        std::string expected;
    };
    const std::string zeros(HIGH_SCORE_FILE_BYTES, '\0');
    const std::size_t partLength = HIGH_SCORE_ENTRY_BYTES + 10;
    const std::vector<Case> cases = {
        {"empty", "", zeros},
        {"one entry and part of the next", full.substr(0, partLength),
         full.substr(0, partLength) + zeros.substr(partLength)},
        {"longer than the table", full + std::string(50, 'x'), full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(HIGH_SCORE_FILE, c.stored);
        HighScoreTable table;
        // Something left in memory from before must not show through.
        table.insertAt(0, "stale", 77);
        table.loadOrCreate();
        EXPECT_EQ(bytesOf(table), c.expected);
        EXPECT_EQ(readFile(HIGH_SCORE_FILE), c.stored) << "loading never rewrites the file";
    }
}

TEST_F(HighScoreFileTest, EmptyFileGivesTenZeroEntriesAndAnyPositiveScoreTheTop) {
    writeFile(HIGH_SCORE_FILE, "");
    HighScoreTable table;
    table.loadOrCreate();
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        EXPECT_EQ(table.entry(i).score, 0);
        EXPECT_EQ(nameOf(table.entry(i)), "");
    }
    EXPECT_EQ(table.placeFor(1), 0);
    EXPECT_EQ(table.placeFor(INT_MAX), 0);
    EXPECT_EQ(table.placeFor(0), NO_PLACE) << "an equal score does not beat an entry";
    EXPECT_EQ(table.placeFor(-1), NO_PLACE);
}

TEST_F(HighScoreFileTest, PlaceIsTheFirstEntryWithAStrictlyLowerScore) {
    const HighScoreTable table = defaultTable();
    const std::vector<std::pair<std::int32_t, int>> cases = {
        {INT_MIN, NO_PLACE},
        {99, NO_PLACE},
        {100, NO_PLACE},
        {101, 9},
        {400, 9},
        {401, 4},
        {500, 4},
        {501, 0},
        {INT_MAX, 0},
    };
    for (const auto& [score, place] : cases) {
        EXPECT_EQ(table.placeFor(score), place) << "score " << score;
    }
}

TEST_F(HighScoreFileTest, InsertShiftsWholeEntriesDownFromThePlace) {
    const HighScoreTable before = defaultTable();
    for (int position = 0; position < HIGH_SCORE_COUNT; ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        HighScoreTable table = before;
        table.insertAt(position, "newcomer       ", 501);
        for (int i = 0; i < position; ++i) {
            EXPECT_EQ(bytesOf(table.entry(i)), bytesOf(before.entry(i))) << "entry " << i;
        }
        EXPECT_EQ(bytesOf(table.entry(position)), entryBytes(501, "newcomer       "));
        // All 20 bytes move, so the zero-less name of entry 3 arrives whole.
        for (int i = position + 1; i < HIGH_SCORE_COUNT; ++i) {
            EXPECT_EQ(bytesOf(table.entry(i)), bytesOf(before.entry(i - 1))) << "entry " << i;
        }
    }
}

TEST_F(HighScoreFileTest, NamesReadUpToTheZeroByteOrSixteenCharacters) {
    HighScoreTable table = defaultTable();
    ASSERT_EQ(table.entry(4).score, 400) << "entry 3's name is followed by a nonzero score";
    EXPECT_EQ(nameOf(table.entry(3)), "plundak, quorlip");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"a", "a"},
        {"  trailing  {  ", "  trailing  {  "},
        {"exactly16chars!!", "exactly16chars!!"},
        {"seventeen letters", "seventeen letter"},
    };
    for (const auto& [given, kept] : cases) {
        table.insertAt(0, given.c_str(), 1);
        EXPECT_EQ(nameOf(table.entry(0)), kept);
        EXPECT_EQ(bytesOf(table.entry(0)), entryBytes(1, kept)) << "bytes after the name are zero";
    }
}

TEST_F(HighScoreFileTest, SaveWritesTheTableAndLeavesNoTemporaryFile) {
    HighScoreTable table = defaultTable();
    table.insertAt(4, "aaab           ", 500);
    table.save();

    EXPECT_EQ(readFile(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_FALSE(fs::exists(HIGH_SCORE_TEMP_FILE));

    HighScoreTable reloaded;
    reloaded.loadOrCreate();
    EXPECT_EQ(bytesOf(reloaded), bytesOf(table));
    EXPECT_EQ(nameOf(reloaded.entry(4)), "aaab           ");
    EXPECT_EQ(nameOf(reloaded.entry(5)), "this game beats");
}

TEST_F(HighScoreFileTest, SaveRecreatesAFileRemovedMeanwhile) {
    HighScoreTable table = defaultTable();
    fs::remove(HIGH_SCORE_FILE);
    table.insertAt(9, "late           ", 200);
    table.save();
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), bytesOf(table));
}

// Puts the file-size limit back and lets SIGXFSZ kill again when a test ends.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

// Tests run as root, which ignores permissions, so these failures come from the
// file system itself: a name that cannot be opened for writing, and a disk that
// fills up in the middle of the write.
TEST_F(HighScoreFileTest, FailedSaveIsSilentKeepsTheOldFileAndTheNewEntry) {
    struct Case {
        const char* what;
        std::function<void()> breakSaving;
        std::function<void(const HighScoreTable&)> save;
    };
    const rlim_t roomForPartOfTheTable = HIGH_SCORE_FILE_BYTES / 2;
    const std::vector<Case> cases = {
        {"temporary name taken by a folder", [] { fs::create_directory(HIGH_SCORE_TEMP_FILE); },
         [](const HighScoreTable& table) { table.save(); }},
        {"disk full halfway", [] {},
         [roomForPartOfTheTable](const HighScoreTable& table) {
             FileSizeLimit limit(roomForPartOfTheTable);
             table.save();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(HIGH_SCORE_FILE);
        fs::remove_all(HIGH_SCORE_TEMP_FILE);
        HighScoreTable table = defaultTable();
        const std::string old = readFile(HIGH_SCORE_FILE);
        c.breakSaving();
        table.insertAt(0, "champion       ", 9000);

        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        c.save(table);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

        EXPECT_EQ(readFile(HIGH_SCORE_FILE), old);
        EXPECT_EQ(nameOf(table.entry(0)), "champion       ");
        EXPECT_EQ(table.entry(0).score, 9000);
        EXPECT_EQ(nameOf(table.entry(1)), "Code By quorlip");
        EXPECT_FALSE(fs::is_regular_file(HIGH_SCORE_TEMP_FILE)) << "no partial table is left";
    }
}

constexpr int KILLED_STATUS = 3;

TEST_F(HighScoreFileTest, SaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    HighScoreTable table = defaultTable();
    const std::string old = readFile(HIGH_SCORE_FILE);
    table.insertAt(2, "interrupted    ", 700);

    EXPECT_EXIT(
        {
            setSaveInterruption([] { _exit(KILLED_STATUS); });
            table.save();
        },
        ::testing::ExitedWithCode(KILLED_STATUS), "");

    EXPECT_EQ(readFile(HIGH_SCORE_FILE), old);
    EXPECT_EQ(readFile(HIGH_SCORE_TEMP_FILE), bytesOf(table))
        << "the process died after the new table was written, not before";
    HighScoreTable reloaded;
    reloaded.loadOrCreate();
    EXPECT_EQ(bytesOf(reloaded), old);

    // The next save is not hindered by the leftover.
    table.save();
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_FALSE(fs::exists(HIGH_SCORE_TEMP_FILE));
}

TEST_F(HighScoreFileTest, NoFileAndNoWayToCreateItEndsTheProgramWithStatusZero) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"name points into a missing folder",
         [] { fs::create_symlink("missing/data.dat", HIGH_SCORE_FILE); }},
        {"working folder deleted",
         [] {
             fs::create_directory("gone");
             fs::current_path("gone");
             fs::remove("../gone");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                c.prepare();
                // The message goes to standard output; the death test reads standard error.
                dup2(STDERR_FILENO, STDOUT_FILENO);
                HighScoreTable table;
                table.loadOrCreate();
            },
            ::testing::ExitedWithCode(0), "^Error making new data file\\.\\.!!\n$");
    }
}

} // namespace
