// The high-score table and its file "data.dat": the stored bytes, the rank
// rules, and saves that never destroy the table on disk.
#include "frontend/high_scores.h"
#include "platform/journal.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives HighScoreTable through its real file in a fresh working directory and compares raw bytes
// with images that the helpers here build on their own. A test typically loads or creates the
// table, puts an obstacle in the way, saves, and then looks at memory, disk, console text and the
// files left behind. Obstacles that would harm the test's own process, such as a deleted working
// folder, given-up root or death in the middle of a save, are met in child processes. The working
// directory, the umask, the file-size limit and the save hook belong to the whole process, so
// whatever changes them here has to put them back.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string entryBytes(std::int32_t score, const std::string& name) {
    // Shifting the unsigned form gives the two's complement bytes, lowest first, for negative
    // scores as well: -3 becomes 0xFFFFFFFD and is stored as FD FF FF FF, while 500 (0x1F4) is
    // stored as F4 01 00 00.
    const auto value = static_cast<std::uint32_t>(score);
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    std::string field = name.substr(0, HIGH_SCORE_NAME_SIZE);
    // A shorter name is filled up with zero bytes; one of sixteen characters or more has none, so
    // a stored name need not be terminated.
    field.resize(HIGH_SCORE_NAME_SIZE, '\0');
    return bytes + field;
}

// The table a first run must write, spelled out independently of the game's code.
std::string defaultFileBytes() {
    // Other tests lean on these values. The scores are 500 four times, 400 five times and 100
    // once, which gives the rank tests their ties, and "plundak, quorlip" fills all sixteen
    // characters, which makes entry 3 the one without a zero byte.
    return entryBytes(500, "Code By quorlip") + entryBytes(500, "gfx by brumox  ") +
           entryBytes(500, "snds by fleevo") + entryBytes(500, "plundak, quorlip") +
           entryBytes(400, "this game beats") + entryBytes(400, "your saturday  ") +
           entryBytes(400, "moviestar by a ") + entryBytes(400, "   longshoot   ") +
           entryBytes(400, "aaaaaaaaaaaaaaa") + entryBytes(100, "yeah           ");
}

std::string bytesOf(const HighScoreEntry& entry) {
    // Takes the entry's memory as it lies. This equals what entryBytes builds only while the
    // struct has no padding and the machine stores integers lowest byte first.
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

std::string bytesOf(const HighScoreTable& table) {
    std::string bytes;
    // Goes through entry() instead of copying the whole object, so that anything else a table
    // keeps besides its ten entries stays out of the comparison.
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        bytes += bytesOf(table.entry(i));
    }
    return bytes;
}

// Every test runs in a fresh empty working directory, since the table lives in
// the working directory's "data.dat".
class HighScoreFileTest : public ::testing::Test {
  protected:
    // The hook belongs to no table object, so one left set would run inside the saves of later
    // tests.
    void TearDown() override { setSaveInterruption(nullptr); }

    HighScoreTable defaultTable() {
        HighScoreTable table;
        // Gives the default table only while the folder holds no table file; with one there, its
        // contents would be loaded instead. Tests that loop over cases therefore remove the file
        // first.
        table.loadOrCreate();
        return table;
    }

    // The order of these two members matters. The folder must exist before it can become the
    // working directory, and since members are destroyed in reverse, the process leaves the folder
    // before it is deleted.
    TempDirectory folder{"zorblax-scores"};
    WorkingDirectory inside{folder.path()};
};

TEST_F(HighScoreFileTest, FirstRunWritesTheDefaultTableByteForByte) {
    HighScoreTable table;
    table.loadOrCreate();

    const std::string file = readFileBytes(HIGH_SCORE_FILE);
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
        // The scores run 0, -1, 14, -3, 28 and so on, so sorting, clamping or replacing negative
        // scores would each change the bytes compared below.
        stored += entryBytes(i % 2 == 0 ? i * 7 : -i, "Name" + std::to_string(i));
    }
    writeFile(HIGH_SCORE_FILE, stored);

    HighScoreTable table;
    table.loadOrCreate();

    EXPECT_EQ(bytesOf(table), stored);
    EXPECT_EQ(table.entry(3).score, -3);
    EXPECT_EQ(nameOf(table.entry(3)), "Name3") << "names are not lower-cased by loading";
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), stored);
}

TEST_F(HighScoreFileTest, FileLengthOtherThan200FillsOnlyWhatItHolds) {
    const std::string full = defaultFileBytes();
    struct Case {
        const char* what;
        std::string stored;
        std::string expected;
    };
    const std::string zeros(HIGH_SCORE_FILE_BYTES, '\0');
    // 20 + 10 = 30 bytes: entry 0 whole, then entry 1's four score bytes and the first six
    // characters of its name. The remaining 170 bytes of the table must come out as zeros.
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
        EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), c.stored) << "loading never rewrites the file";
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
    // The defaults hold 500 at 0 to 3, 400 at 4 to 8 and 100 at 9. So 401 passes the five 400s and
    // takes place 4, while 400 only ties with them and drops to 9, the first entry that is
    // strictly lower.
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
        // The position is taken as given and not checked against the score: at position 9 the 501
        // stays below the 400s. Whatever the position, the last default entry falls off, and at 9
        // nothing else moves.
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
    // A reader without the limit of sixteen would run from entry 3's name into the next score,
    // whose first bytes for 400 are 90 01. With a score of zero there it would stop by luck and
    // the check would prove nothing.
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
        // The first case writes an empty name where "Code By quorlip" stood, so letters of the old
        // name would show up in the byte comparison if the field were not cleared to its end.
        table.insertAt(0, given.c_str(), 1);
        EXPECT_EQ(nameOf(table.entry(0)), kept);
        EXPECT_EQ(bytesOf(table.entry(0)), entryBytes(1, kept)) << "bytes after the name are zero";
    }
}

// The names in the working directory, sorted.
std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    // The names are gathered before anything is done with them, so callers can delete the files in
    // a loop without changing a directory that is still being read. The sort is needed because the
    // iterator promises no order.
    for (const auto& item : fs::directory_iterator(".")) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What a save leaves: the table and its lock file, no temporary.
const std::vector<std::string> TABLE_AND_LOCK = {"data.dat", "data.dat.lock"};

// What the game printed on standard output while `act` ran.
std::string consoleOf(const std::function<void()>& act) {
    ::testing::internal::CaptureStdout();
    // The capture takes in everything on standard output, including the message of an EXPECT that
    // fails inside act, so such a failure also turns up in the returned text.
    act();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(HighScoreFileTest, SaveWritesTheTableAndLeavesNoTemporaryFile) {
    HighScoreTable table = defaultTable();
    // 500 ties with the first four entries and belongs at 4, which moves "this game beats" from 4
    // to 5; the reloaded table is checked for both.
    table.insertAt(4, "aaab           ", 500);
    EXPECT_EQ(consoleOf([&] { EXPECT_TRUE(table.save()); }), "");

    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_EQ(filesHere(), TABLE_AND_LOCK);

    HighScoreTable reloaded;
    reloaded.loadOrCreate();
    EXPECT_EQ(bytesOf(reloaded), bytesOf(table));
    EXPECT_EQ(nameOf(reloaded.entry(4)), "aaab           ");
    EXPECT_EQ(nameOf(reloaded.entry(5)), "this game beats");
}

TEST_F(HighScoreFileTest, SaveRecreatesAFileRemovedMeanwhile) {
    HighScoreTable table = defaultTable();
    fs::remove(HIGH_SCORE_FILE);
    // The save cannot count on finding the file it loaded. It has to write all ten entries from
    // memory, with the 200 in place of the last default entry's 100.
    table.saveWithNewEntry(9, "late           ", 200);
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_EQ(nameOf(table.entry(9)), "late           ");
}

TEST_F(HighScoreFileTest, NewFileGetsTheModeThePlayersUmaskAllows) {
    // With 022 the usual 0666 becomes 0644, the four permissions expected below. A table written
    // to a private 0600 temporary and renamed without a change of mode would fail. The old umask
    // comes back before the checks, as it holds for the whole process.
    const mode_t previous = umask(022);
    HighScoreTable table;
    table.loadOrCreate();
    umask(previous);
    EXPECT_EQ(fs::status(HIGH_SCORE_FILE).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

// Puts the file-size limit back and lets SIGXFSZ kill again when a test ends.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        // A write beyond the limit raises SIGXFSZ, which kills the process by default. Ignoring it
        // makes the write fail with "File too large" instead, as an ordinary error the save can
        // report; this has to be in place before the limit is.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
        // limit again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit goes first and the handler second, so there is no moment when a write could
        // still hit the limit with the deadly default action back in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

// Room for part of a table only: a disk that fills up in the middle of the write.
constexpr rlim_t ROOM_FOR_HALF_A_TABLE = HIGH_SCORE_FILE_BYTES / 2;

// Tests run as root, which ignores permissions, so these failures come from the
// file system itself: something in the way of a file the save must write, and
// a disk that fills up in the middle of the write.
TEST_F(HighScoreFileTest, FailedSaveSaysWhyKeepsTheOldFileAndTriesTheEntryAgain) {
    struct Case {
        const char* what;
        std::function<void()> breakSaving;
        std::function<void()> mendSaving;
        // The full disk is a flag and not a pair of functions because the limit must end with a
        // scope: it has to be lifted before the checks and the second save, which write files
        // again.
        bool fullDisk;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"disk full halfway", [] {}, [] {}, true, "Unable to save data.dat: File too large\n"},
        {"lock file's name taken by a folder",
         [] {
             fs::remove("data.dat.lock");
             fs::create_directory("data.dat.lock");
         },
         [] { fs::remove("data.dat.lock"); }, false,
         "Unable to save data.dat: data.dat.lock: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : filesHere()) {
            fs::remove_all(name);
        }
        HighScoreTable table = defaultTable();
        const std::string old = readFileBytes(HIGH_SCORE_FILE);
        // Comes after the default table is on disk, since creating that table is itself a save and
        // would fail in the same way.
        c.breakSaving();

        ::testing::internal::CaptureStdout();
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.fullDisk) {
                // The limit is per file and counts from its start: of the table's 200 bytes the
                // first 100 fit, and the rest is refused.
                limit = std::make_unique<FileSizeLimit>(ROOM_FOR_HALF_A_TABLE);
            }
            table.saveWithNewEntry(0, "champion       ", 9000);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);

        EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), old);
        EXPECT_EQ(nameOf(table.entry(0)), "champion       ") << "the table in memory has it";
        EXPECT_EQ(nameOf(table.entry(1)), "Code By quorlip");
        for (const auto& name : filesHere()) {
            EXPECT_TRUE(name == "data.dat" || name == "data.dat.lock") << name << " left behind";
        }

        // Once there is room again, the next save keeps the earlier entry too.
        c.mendSaving();
        // The place is kept as given: 800 goes to 2 although entry 1 holds only 500. Finding
        // "champion" on disk at 0 shows that the entry of the failed save was carried over and not
        // lost with it.
        EXPECT_EQ(consoleOf([&] { table.saveWithNewEntry(2, "second         ", 800); }), "");
        HighScoreTable reloaded;
        reloaded.loadOrCreate();
        EXPECT_EQ(nameOf(reloaded.entry(0)), "champion       ");
        EXPECT_EQ(nameOf(reloaded.entry(2)), "second         ");
        EXPECT_EQ(bytesOf(reloaded), bytesOf(table));
    }
}

// Names a save must never open, follow or rely on: the temporary path of older
// versions, and files looking like a save's own temporaries.
TEST_F(HighScoreFileTest, LeftoversAtTemporaryPathsAreNeverFollowedOrUsed) {
    TempDirectory elsewhere{"zorblax-target"};
    const std::string target = elsewhere.file("precious");
    const std::string precious = "not a table, and it must stay so";
    writeFile(target, precious);
    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const std::vector<Case> cases = {
        {"link to another file", [&] { fs::create_symlink(target, "data.dat.tmp"); }},
        {"folder", [] { fs::create_directory("data.dat.tmp"); }},
        {"links named like fresh temporaries",
         [&] {
             for (const char* name : {"data.dat.AAAAAA", "data.dat.XXXXXX", "data.dat.tmp"}) {
                 // Opening one of these names for writing without care would go through the link
                 // and overwrite the target, which the check of its contents would show.
                 fs::create_symlink(target, name);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : filesHere()) {
            // On a link, remove_all deletes the link itself and not the file it points to, so the
            // target lives on from case to case.
            fs::remove_all(name);
        }
        c.leave();
        HighScoreTable table;
        EXPECT_EQ(consoleOf([&] { table.loadOrCreate(); }), "");
        EXPECT_EQ(consoleOf([&] { table.saveWithNewEntry(0, "through        ", 7000); }), "");

        EXPECT_EQ(readFileBytes(target), precious);
        // symlink_status looks at the name itself. Plain status would follow a link and report a
        // regular file even if the table had become one.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(HIGH_SCORE_FILE)))
            << "the table is a file of its own, not a link";
        EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), bytesOf(table));
        EXPECT_EQ(nameOf(table.entry(0)), "through        ");
    }
}

TEST_F(HighScoreFileTest, TableThatIsALinkIsReplacedNotWrittenThrough) {
    TempDirectory elsewhere{"zorblax-target"};
    const std::string target = elsewhere.file("missing/data.dat");
    // The link leads into a folder that does not exist, so the table counts as missing and is
    // created. Renaming a finished file onto the name replaces the link, whereas writing through
    // it would fail or need the folder made.
    fs::create_symlink(target, HIGH_SCORE_FILE);
    HighScoreTable table;
    EXPECT_EQ(consoleOf([&] { table.loadOrCreate(); }), "");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(HIGH_SCORE_FILE)));
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), defaultFileBytes());
    EXPECT_FALSE(fs::exists(elsewhere.file("missing")));
}

TEST_F(HighScoreFileTest, LockFileIsNeverFollowedThroughALink) {
    TempDirectory elsewhere{"zorblax-target"};
    const std::string target = elsewhere.file("precious");
    writeFile(target, "keep");
    HighScoreTable table = defaultTable();
    const std::string old = readFileBytes(HIGH_SCORE_FILE);
    // Creating the default table has already left a lock file, and a link cannot be made under a
    // name in use.
    fs::remove("data.dat.lock");
    fs::create_symlink(target, "data.dat.lock");

    EXPECT_EQ(consoleOf([&] { table.saveWithNewEntry(0, "linked         ", 9000); }),
              "Unable to save data.dat: data.dat.lock: Too many levels of symbolic links\n");
    EXPECT_EQ(readFileBytes(target), "keep");
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), old);
}

TEST_F(HighScoreFileTest, TableThatCannotBeReadIsPlayedAsTheDefaultAndNeverWritten) {
    fs::create_directory(HIGH_SCORE_FILE);
    // Something inside the folder shows whether it was kept: a folder removed and made again would
    // have lost it. It also means that a plain remove or a rename onto the name cannot succeed.
    fs::create_directory("data.dat/inside");
    HighScoreTable table;
    EXPECT_EQ(consoleOf([&] { table.loadOrCreate(); }),
              "Unable to read data.dat: Is a directory\n");
    // A table that is there but cannot be read is treated differently from a missing one: the
    // console has no line about making a new file, and the next save refuses too, while the entry
    // still goes into the table in memory.
    EXPECT_EQ(bytesOf(table), defaultFileBytes());

    EXPECT_EQ(consoleOf([&] { table.saveWithNewEntry(0, "nowhere        ", 9000); }),
              "Unable to save data.dat: Is a directory\n");
    EXPECT_TRUE(fs::is_directory("data.dat/inside")) << "the folder is left as it was";
    EXPECT_EQ(nameOf(table.entry(0)), "nowhere        ");
}

// Permissions hold only for others than root: the reading runs in a child
// process that has given up root.
TEST_F(HighScoreFileTest, TableWithoutReadPermissionIsNamedAndLeftAlone) {
    writeFile(HIGH_SCORE_FILE, entryBytes(42, "private"));
    fs::permissions(HIGH_SCORE_FILE, fs::perms::none);
    // The folder is open to everybody, so the refusal can come only from the table file, whose
    // empty permissions shut out even its owner unless that is root.
    fs::permissions(".", fs::perms::all);
    constexpr uid_t NOBODY = 65534;
    // The child sends standard output to standard error, the stream a death test matches. It gives
    // up the group before the user, because setgid needs the root that setuid takes away. Finding
    // the first default entry at 1 proves that the default table was in play and "intruder" went
    // in above it.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
                _exit(2);
            }
            HighScoreTable table;
            table.loadOrCreate();
            table.saveWithNewEntry(0, "intruder       ", 9000);
            _exit(bytesOf(table.entry(1)) == defaultFileBytes().substr(0, HIGH_SCORE_ENTRY_BYTES)
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0),
        "^Unable to read data.dat: Permission denied\nUnable to save data.dat: Permission "
        "denied\n$");
    // Without root even the owner needs this permission back, or the file would read as empty in
    // the next line.
    fs::permissions(HIGH_SCORE_FILE, fs::perms::owner_read);
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), entryBytes(42, "private"));
}

// A folder its player may not write, holding the lock file of an earlier run:
// each save takes the lock and its write fails. The recorded run keeps both
// entries for the next save, and its replay, which writes nothing, fails the
// same saves and ends with the same table. The recording gives up root, which
// ignores permissions.
TEST_F(HighScoreFileTest, ASaveWhoseWriteFailedUnderTheLockReplaysAsFailed) {
    writeFile(HIGH_SCORE_FILE, defaultFileBytes());
    // The lock file must be there beforehand, since none can be created once the folder is closed
    // to writing. Otherwise the save would fail at the lock and never reach the write this test is
    // about.
    writeFile("data.dat.lock", "");
    TempDirectory journals{"zorblax-journals"};
    const std::string run = journals.file("run.zbj");
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0) {
        // The recording child runs as this user and must open the lock file and create its
        // journal, so both have to belong to it. The journal gets a folder of its own because the
        // working one is about to lose write permission.
        ASSERT_EQ(::chown("data.dat.lock", NOBODY, NOBODY), 0);
        ASSERT_EQ(::chown(journals.path().c_str(), NOBODY, NOBODY), 0);
    }
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Both entries stay in the table, the first above the second.
    const auto play = [] {
        // Recording and replay run this same function, so both make the same calls in the same
        // order; the status tells whether the table in memory ended as expected.
        HighScoreTable table;
        table.loadOrCreate();
        table.saveWithNewEntry(0, "first          ", 9000);
        table.saveWithNewEntry(1, "second         ", 8000);
        return nameOf(table.entry(0)) == "first          " &&
                       nameOf(table.entry(1)) == "second         " &&
                       nameOf(table.entry(2)) == "Code By quorlip"
                   ? 0
                   : 1;
    };
    const ChildEnd recorded = runInChild([&] {
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            return 2;
        }
        journal::startRecording(run, "1");
        return journal::endOfRun(play());
    });
    // The replay does not give up root. If the tests run as root, a save that really wrote would
    // succeed here and change data.dat, and the comparison with the default bytes below would
    // catch it.
    const ChildEnd replayed = runInChild([&] {
        if (journal::startReplay(run, true) != 0) {
            return 2;
        }
        return journal::endOfRun(play());
    });
    // Has to come before the fixture is torn down: without write permission on the folder, an
    // owner who is not root could not delete the files in it.
    fs::permissions(".", fs::perms::owner_all);

    EXPECT_TRUE(recorded.exited);
    EXPECT_EQ(recorded.status, 0) << recorded.said;
    EXPECT_EQ(recorded.said, "Unable to save data.dat: Permission denied\n"
                             "Unable to save data.dat: Permission denied\n");
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), defaultFileBytes());
    EXPECT_EQ(filesHere(), TABLE_AND_LOCK) << "no temporary is left";
    EXPECT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 0) << replayed.said;
    EXPECT_EQ(replayed.said, "Unable to save data.dat: as when the run was recorded\n"
                             "Unable to save data.dat: as when the run was recorded\n" +
                                 run + ": as recorded, 0 games\n");
}

TEST_F(HighScoreFileTest, FirstStartOnAFullDiskSaysWhyAndCreatesTheTableLater) {
    HighScoreTable table;
    std::string said;
    {
        FileSizeLimit limit(ROOM_FOR_HALF_A_TABLE);
        // The capture goes to a file, which is under the limit as well. The two lines expected
        // take 31 + 40 = 71 bytes and fit within the 100; a longer message would be cut off.
        said = consoleOf([&] { table.loadOrCreate(); });
    }
    EXPECT_EQ(said, "Error making new data file..!!\nUnable to save data.dat: File too large\n");
    EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE)) << "no empty or partial table is left";
    EXPECT_EQ(bytesOf(table), defaultFileBytes()) << "the game plays the default table";
    for (const auto& name : filesHere()) {
        EXPECT_EQ(name, "data.dat.lock") << "nothing else is left behind";
    }

    // The next start on a full disk fares no worse...
    HighScoreTable again;
    {
        FileSizeLimit limit(ROOM_FOR_HALF_A_TABLE);
        consoleOf([&] { again.loadOrCreate(); });
    }
    EXPECT_EQ(bytesOf(again), defaultFileBytes());

    // ...and once there is room, the first save writes the table with its entry.
    EXPECT_EQ(consoleOf([&] { table.saveWithNewEntry(9, "room at last   ", 200); }), "");
    // 200 beats only the last default entry, so nine entries remain, 9 * 20 = 180 bytes, and the
    // new one fills the last 20. Unlike a table that could not be read, one that could not be
    // created is written by a later save.
    const std::string expected = defaultFileBytes().substr(0, 9 * HIGH_SCORE_ENTRY_BYTES) +
                                 entryBytes(200, "room at last   ");
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), expected);
}

TEST_F(HighScoreFileTest, NoFileAndNoWayToCreateItSaysWhyAndPlaysTheDefaultTable) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"working folder deleted",
         [] {
             // A process standing in a removed folder can create nothing there, so the save
             // already fails at its lock file. The steps run in the death test's child, and the
             // test's own working directory stays as it was.
             fs::create_directory("gone");
             fs::current_path("gone");
             fs::remove("../gone");
         },
         "data.dat.lock: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = std::string("Error making new data file..!!\nUnable to save "
                                                 "data.dat: ") +
                                     c.reason + "\n";
        // The expected text is used as a regular expression, so its dots match any character; the
        // anchors at both ends make sure that nothing else was printed.
        EXPECT_EXIT(
            {
                c.prepare();
                // The lines go to standard output; the death test reads standard error.
                dup2(STDERR_FILENO, STDOUT_FILENO);
                HighScoreTable table;
                table.loadOrCreate();
                std::exit(bytesOf(table) == defaultFileBytes() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "^" + expected + "$");
    }
}

constexpr int KILLED_STATUS = 3;

// The temporaries a save may have left: the table's name, a dot and six characters.
std::vector<std::string> leftoverTemporaries() {
    std::vector<std::string> found;
    for (const auto& name : filesHere()) {
        // The length is 8 + 1 + 6 = 15. With a start position of 0, rfind can match only at the
        // very beginning, which makes it a test for the prefix.
        if (name.size() == std::string("data.dat.XXXXXX").size() &&
            name.rfind("data.dat.", 0) == 0 && name != "data.dat.lock") {
            found.push_back(name);
        }
    }
    return found;
}

TEST_F(HighScoreFileTest, SaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    HighScoreTable table = defaultTable();
    const std::string old = readFileBytes(HIGH_SCORE_FILE);
    table.insertAt(2, "interrupted    ", 700);

    // The hook is set in the child alone, so the parent's own save further down is not
    // interrupted. Leaving through _exit runs no destructors or exit handlers, so nothing tidies
    // up the temporary, just as with a real kill.
    EXPECT_EXIT(
        {
            setSaveInterruption([] { _exit(KILLED_STATUS); });
            table.save();
        },
        ::testing::ExitedWithCode(KILLED_STATUS), "");

    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), old);
    const std::vector<std::string> left = leftoverTemporaries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFileBytes(left[0]), bytesOf(table))
        << "the process died after the new table was written, not before";
    HighScoreTable reloaded;
    reloaded.loadOrCreate();
    EXPECT_EQ(bytesOf(reloaded), old);

    // The lock died with the process, and the leftover hinders no save.
    EXPECT_TRUE(table.save());
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_EQ(readFileBytes(left[0]), bytesOf(table)) << "the leftover is not reused";
}

// Two copies of the game that both read the default table save an entry each.
// Without the lock and the reading again, the later save would drop the other's.
TEST_F(HighScoreFileTest, TwoProcessesSavingTogetherKeepBothEntries) {
    struct Case {
        const char* what;
        bool together;
    };
    for (const Case& c : {Case{"at the same moment", true}, Case{"one after the other", false}}) {
        SCOPED_TRACE(c.what);
        // Each round needs the default table on disk again. Both children then inherit a copy of
        // it read before either has saved, which is the situation the test is about.
        fs::remove_all(HIGH_SCORE_FILE);
        const HighScoreTable table = defaultTable();

        // The first child, inside its save (under the lock, its new table written
        // but not yet in place), lets the second one start saving.
        int release[2];
        ASSERT_EQ(pipe(release), 0);
        // The hook is a lambda without captures; it can still name a static variable, and so
        // reaches the pipe of the current round.
        static int releaseWrite = -1;
        releaseWrite = release[1];
        const pid_t first = fork();
        if (first == 0) {
            HighScoreTable mine = table;
            if (c.together) {
                setSaveInterruption([] {
                    const char go = 'g';
                    (void)!write(releaseWrite, &go, 1);
                    // Gives the other copy time to reach the lock; the outcome
                    // does not depend on it.
                    usleep(200 * 1000);
                });
            }
            mine.saveWithNewEntry(mine.placeFor(700), "first          ", 700);
            if (!c.together) {
                // Here the byte is sent only after the save has returned, so the second child
                // starts with a new file on disk and an outdated table in memory.
                const char go = 'g';
                (void)!write(releaseWrite, &go, 1);
            }
            _exit(0);
        }
        const pid_t second = fork();
        if (second == 0) {
            char go = 0;
            (void)!read(release[0], &go, 1);
            HighScoreTable mine = table;
            // In this child's own copy 450 ranks at 4, but by the time it holds the lock the file
            // has 700 on top. The entry must therefore end up at 5, which works only if the save
            // reads the file again.
            mine.saveWithNewEntry(mine.placeFor(450), "second         ", 450);
            _exit(0);
        }
        close(release[0]);
        close(release[1]);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(waitpid(second, &status, 0), second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        HighScoreTable reloaded;
        reloaded.loadOrCreate();
        const std::string defaults = defaultFileBytes();
        const auto entryOf = [&](int i) {
            return defaults.substr(static_cast<std::size_t>(i) * HIGH_SCORE_ENTRY_BYTES,
                                   HIGH_SCORE_ENTRY_BYTES);
        };
        // Two entries come in, so the last two defaults, 8 and 9, drop out: 700, the four 500s,
        // 450, then four of the five 400s.
        const std::string expected = entryBytes(700, "first          ") + entryOf(0) + entryOf(1) +
                                     entryOf(2) + entryOf(3) + entryBytes(450, "second         ") +
                                     entryOf(4) + entryOf(5) + entryOf(6) + entryOf(7);
        EXPECT_EQ(bytesOf(reloaded), expected);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

} // namespace

namespace {

// A copy of the game stopped (SIGSTOP) inside its save holds the lock for ever:
// this one waits a few seconds, says so, keeps the entry in the table and saves
// it with its next save.
TEST_F(HighScoreFileTest, ALockHeldElsewhereIsWaitedForABoundedTimeAndTheEntrySavedLater) {
    HighScoreTable table = defaultTable();
    const std::string old = readFileBytes(HIGH_SCORE_FILE);
    // One pipe tells the test that the lock is taken, the other keeps the child waiting until the
    // test closes its end.
    int held[2];
    int release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The child's read ends only when no write end is left open anywhere, so it must close its
        // own copy or it would wait for itself.
        close(release[1]);
        const int lock = open((std::string(HIGH_SCORE_FILE) + HIGH_SCORE_LOCK_SUFFIX).c_str(),
                              O_RDWR | O_CREAT, 0644);
        const char go = lock >= 0 && flock(lock, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!write(held[1], &go, 1);
        char done = 0;
        (void)!read(release[0], &done, 1); // until the test lets go
        _exit(0);
    }
    // With this copy closed, a child that dies before reporting makes the read below return 0 and
    // fail the test, where it would otherwise block.
    close(held[1]);
    close(release[0]);
    char go = 0;
    ASSERT_EQ(read(held[0], &go, 1), 1);
    ASSERT_EQ(go, 'y');

    EXPECT_EQ(consoleOf([&] { EXPECT_EQ(table.saveWithNewEntry(0, "waited", 9000), 0); }),
              "Unable to save data.dat: another copy of the game holds data.dat.lock; the entry "
              "is saved with the next save\n");
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), old);
    EXPECT_TRUE(table.leftWithLastSave().empty()) << "the file still holds every entry";
    EXPECT_EQ(nameOf(table.entry(0)), "waited");

    // Closing the last write end finishes the child's read and the child exits, which drops its
    // lock. Waiting for it before the next save makes sure the lock is free by then.
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(consoleOf([&] { EXPECT_TRUE(table.save()); }), "");
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE), bytesOf(table));
    EXPECT_EQ(readFileBytes(HIGH_SCORE_FILE).substr(0, HIGH_SCORE_ENTRY_BYTES),
              entryBytes(9000, "waited"));
    // Only the save that reached the disk pushes an entry out of the file: "waited" goes in at the
    // top and the last default entry leaves.
    ASSERT_EQ(table.leftWithLastSave().size(), 1u);
    EXPECT_EQ(nameOf(table.leftWithLastSave()[0]), "yeah           ");
}

} // namespace
