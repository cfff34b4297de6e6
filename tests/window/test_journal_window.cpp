// Input journals through the real program: a run played with XTEST keys is
// recorded, kept for its table entry, and replayed with --verify to the same
// scores and table; the committed journals replay in every build; broken or
// edited journals end with their line and status.
#include "platform/journal/journal_format.h"
#include "tests/support/temp_directory.h"
#include "tests/window/player_test.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int VERIFY_TIMEOUT_MS = 240000;

// The folder's files but the game's captured output (".stdout", ".stderr").
std::set<std::string> filesIn(const GameFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.') {
            names.insert(name);
        }
    }
    return names;
}

std::string lastLine(const std::string& output) {
    const std::vector<std::string> lines = consoleLines(output);
    return lines.empty() ? "" : lines.back();
}

class JournalWindowTest : public PlayerTest {
  public:
    // The runs the committed journals were recorded from.
    void playEscapeAtOnce() {
        startGame();
        chooseMenuEntry(0, wallsShown);
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
        ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
        quitFromMenu();
    }

    void playGameToTheTop() {
        startGame();
        chooseMenuEntry(0, wallsShown);
        stackToTheTop();
        ASSERT_TRUE(waitForShot(textScreenShown));
        ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
        quitFromMenu();
    }

    // The game's 0 beats every stored score, and the name "c" is entered.
    void playNameEntry() {
        folder.writeBytes("data.dat", tableAllBelowZero());
        startGame();
        chooseMenuEntry(0, wallsShown);
        stackToTheTop();
        ASSERT_TRUE(waitForShot(nameEntryShown));
        pause(300);
        tap("Up");
        tap("Up");
        ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown));
        quitFromMenu();
    }

  protected:
    // How a journal is checked: by the rules alone with no X display at all, or
    // played and drawn in the window (--draw).
    enum class Checked { WithoutDisplay, InWindow };

    // Replays `journal` with --verify in a folder of its own, by the game or
    // another `binary` built from it, and returns the run.
    std::unique_ptr<GameProcess> verify(const GameFolder& where, const std::string& journal,
                                        const std::string& binary = "",
                                        Checked checked = Checked::WithoutDisplay) {
        std::vector<std::string> args{"--windowed", "--replay", journal, "--verify"};
        if (checked == Checked::InWindow) {
            args.push_back("--draw");
        }
        auto run =
            std::make_unique<GameProcess>(checked == Checked::InWindow ? server.display() : "",
                                          where, args, GameProcess::Environment{}, binary);
        EXPECT_TRUE(run->waitForExit(VERIFY_TIMEOUT_MS)) << journal;
        return run;
    }

    void expectVerified(GameProcess& run, const std::string& journal, const std::string& games) {
        ASSERT_TRUE(run.result().exited) << "signal " << run.result().signal;
        EXPECT_EQ(run.result().status, 0) << run.standardOutput();
        EXPECT_EQ(lastLine(run.standardOutput()), journal + ": as recorded, " + games);
        expectCleanStandardError(run);
    }
};

TEST_F(JournalWindowTest, RecordedRunKeepsItsEntryAndVerifiesWithoutTouchingThePlayersFiles) {
    // The kept journal of the table's last entry (-10, no name), which the new entry pushes off.
    folder.writeBytes("journal--10-.zbj", "the journal of an entry that falls off the table");
    playNameEntry();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> after = filesIn(folder);
    EXPECT_TRUE(after.count(LAST_RUN)) << "the run is recorded without asking";
    EXPECT_FALSE(after.count(std::string(LAST_RUN) + ".part"));
    std::vector<std::string> kept;
    for (const std::string& name : after) {
        if (name.rfind("journal-", 0) == 0) {
            kept.push_back(name);
        }
    }
    ASSERT_EQ(kept.size(), 1u) << "one entry was made, and the fallen entry's journal is gone";
    EXPECT_EQ(kept[0].rfind("journal-0-c", 0), 0u) << kept[0];
    const std::string table = folder.readBytes("data.dat");
    ASSERT_NE(table, tableAllBelowZero()) << "the entry was saved";

    // Replayed elsewhere, over another table: the journal's table is the one
    // played, and nothing in the folder changes.
    for (const std::string& journal : {std::string(LAST_RUN), kept[0]}) {
        SCOPED_TRACE(journal);
        GameFolder elsewhere;
        elsewhere.writeBytes(journal, folder.readBytes(journal));
        elsewhere.writeBytes("data.dat", defaultTable());
        const std::set<std::string> before = filesIn(elsewhere);
        auto run = verify(elsewhere, journal);
        expectVerified(*run, journal, "1 game: 0");
        EXPECT_EQ(filesIn(elsewhere), before);
        EXPECT_EQ(elsewhere.readBytes("data.dat"), defaultTable());
    }
}

TEST_F(JournalWindowTest, RecordOptionWritesThatJournalOnly) {
    startGame({"--record", "mine.zbj"});
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    EXPECT_FALSE(folder.exists(LAST_RUN));
    GameFolder elsewhere;
    elsewhere.writeBytes("mine.zbj", folder.readBytes("mine.zbj"));
    auto run = verify(elsewhere, "mine.zbj");
    expectVerified(*run, "mine.zbj", "1 game: 0");
}

// A journal that cannot be written costs one line; the game plays and quits as always.
TEST_F(JournalWindowTest, AnUnwritableJournalIsSaidOnceAndTheGamePlaysOn) {
    std::filesystem::create_directory(folder.file(std::string(LAST_RUN) + ".part"));
    startGame();
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    const std::vector<std::string> lines = consoleLines(game->standardOutput());
    int said = 0;
    for (const std::string& line : lines) {
        said += line.find("cannot write the journal") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(said, 1) << game->standardOutput();
    EXPECT_EQ(lines.back(), "thank you for playing!");
    EXPECT_FALSE(folder.exists(LAST_RUN));
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable());
}

// A journal's name as a test's: "row-clears.zbj" is row_clears.
std::string testNameOf(const char* journal) {
    std::string name;
    for (const char* c = journal; *c != '.'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

struct CommittedJournal {
    const char* journal;
    const char* games;
};

void PrintTo(const CommittedJournal& c, std::ostream* out) {
    *out << c.journal;
}

// One test each, so that a slow build's replays each get the whole time limit.
class CommittedJournalTest : public JournalWindowTest,
                             public testing::WithParamInterface<CommittedJournal> {};

TEST_P(CommittedJournalTest, ReplaysAsRecordedWithoutADisplay) {
    const std::string path = committedJournal(GetParam().journal);
    auto run = verify(folder, path);
    expectVerified(*run, path, GetParam().games);
    EXPECT_EQ(consoleLines(run->standardOutput()).size(), 1u)
        << "the game's own lines are not the check's: " << run->standardOutput();
    EXPECT_FALSE(folder.exists("data.dat")) << "a replay creates no table";
    EXPECT_FALSE(folder.exists(LAST_RUN)) << "a replay records nothing";
}

TEST_P(CommittedJournalTest, ReplaysAsRecordedDrawnInTheWindow) {
    const std::string path = committedJournal(GetParam().journal);
    auto run = verify(folder, path, "", Checked::InWindow);
    expectVerified(*run, path, GetParam().games);
    EXPECT_FALSE(folder.exists("data.dat")) << "a replay creates no table";
    EXPECT_FALSE(folder.exists(LAST_RUN)) << "a replay records nothing";
}

// The later release's line at its exit: it made extra polls of its new key, and
// each found the key up (no key of the player's and no journal's makes it down).
void expectExtraPolls(const GameProcess& run) {
    unsigned long polls = 0;
    unsigned long down = 0;
    const std::string said = run.standardError();
    ASSERT_EQ(std::sscanf(said.c_str(), "later release: %lu polls of key 0x87, %lu found it down",
                          &polls, &down),
              2)
        << said;
    EXPECT_GT(polls, 0u) << "the extra poll is made";
    EXPECT_EQ(down, 0u) << said;
}

// A later release polls keys this one does not: each committed journal counts
// only the keys of its own release, and replays as recorded through a build
// that polls one more key on every frame of every screen.
TEST_P(CommittedJournalTest, ReplaysAsRecordedThroughALaterReleasePollingANewKey) {
    const std::string path = committedJournal(GetParam().journal);
    // Drawn, so that every frame of every screen is shown and polls the new key.
    auto run = verify(folder, path, ZORBLAX_LATER_RELEASE_BINARY, Checked::InWindow);
    expectVerified(*run, path, GetParam().games);
    expectExtraPolls(*run);
}

INSTANTIATE_TEST_SUITE_P(
    Journals, CommittedJournalTest,
    testing::Values(CommittedJournal{"escape-at-once.zbj", "1 game: 0"},
                    // Written before three frames took one byte: an
                    // older game's journals still replay.
                    CommittedJournal{"first-format-game-to-the-top.zbj", "1 game: 0"},
                    CommittedJournal{"game-to-the-top.zbj", "1 game: 0"},
                    // The first with its list of counted calls: what
                    // this release keeps, later ones must replay.
                    CommittedJournal{"third-format-game-to-the-top.zbj", "1 game: 0"},
                    CommittedJournal{"name-entry.zbj", "1 game: 0"},
                    // Played by tools/journal_bot: six single rows, then a
                    // name for the table; nine bricks beside a well and an
                    // upright I, 1000 points at once.
                    CommittedJournal{"row-clears.zbj", "1 game: 600"},
                    CommittedJournal{"four-row-clear.zbj", "1 game: 1000"},
                    // Row clears with two pauses, by the pause key and by
                    // leaving the window, and every line of the pause screen
                    // and the music key used: the first to count those keys.
                    CommittedJournal{"paused-game.zbj", "1 game: 600"},
                    // The row clears, then its own kept game watched from the
                    // table, faster, paused and slower again: the first of
                    // the fourth format, with the watched journal inside.
                    CommittedJournal{"watched-game.zbj", "1 game: 600"}),
    [](const testing::TestParamInfo<CommittedJournal>& info) {
        return testNameOf(info.param.journal);
    });

// A run recorded by the build that polls one more key counts only the keys its
// journal lists: the game without the extra polls replays it as recorded.
TEST_F(JournalWindowTest, PollsOfAKeyTheJournalDoesNotCountStayOutOfIt) {
    game = std::make_unique<GameProcess>(server.display(), folder,
                                         std::vector<std::string>{"--record", "later.zbj"},
                                         GameProcess::Environment{}, ZORBLAX_LATER_RELEASE_BINARY);
    x = std::make_unique<XSession>(server.display());
    ASSERT_TRUE(x->connected());
    ASSERT_TRUE(waitForShot(menuShown, START_TIMEOUT_MS)) << game->standardError();
    chooseMenuEntry(0, wallsShown);
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    expectExtraPolls(*game);
    GameFolder elsewhere;
    elsewhere.writeBytes("later.zbj", folder.readBytes("later.zbj"));
    auto run = verify(elsewhere, "later.zbj");
    expectVerified(*run, "later.zbj", "1 game: 0");
}

// The committed game to the top with its first tick one millisecond off, which
// still reads as a journal; the game is seeded from the clock, so its run differs.
std::string withFirstTickEdited() {
    std::string bytes = readFileBytes(committedJournal("game-to-the-top.zbj"));
    journalFormat::Journal decoded;
    EXPECT_EQ(journalFormat::readJournal(bytes, decoded), journalFormat::ReadStatus::Ok);
    // Past the reads of the high-score table that come first (a missing table is
    // looked for again under the save's lock), each of them written as code,
    // skip, outcome, length and bytes, the run's first tick is written whole:
    // code, skip, delta.
    std::size_t first = journalFormat::encodeHeader(decoded.header).size();
    for (const journalFormat::Record& record : decoded.records) {
        if (record.type != journalFormat::Record::Type::TableRead) {
            break;
        }
        EXPECT_LT(record.bytes.size(), 0x80u) << "a one-byte length";
        EXPECT_LT(static_cast<unsigned char>(bytes[first + 1]), 0x80u) << "a one-byte skip";
        first += 4 + record.bytes.size();
    }
    EXPECT_EQ(bytes[first], static_cast<char>(journalFormat::TICK));
    EXPECT_LT(static_cast<unsigned char>(bytes[first + 1]), 0x80u) << "a one-byte skip";
    bytes[first + 2] = static_cast<char>(bytes[first + 2] ^ 1);
    EXPECT_EQ(journalFormat::readJournal(bytes, decoded), journalFormat::ReadStatus::Ok)
        << "the edited journal still reads";
    return bytes;
}

TEST_F(JournalWindowTest, AnEditedTickIsFoundAndReported) {
    const std::string bytes = withFirstTickEdited();
    ASSERT_FALSE(HasFailure());
    folder.writeBytes("edited.zbj", bytes);
    auto run = verify(folder, "edited.zbj");
    ASSERT_TRUE(run->result().exited);
    EXPECT_EQ(run->result().status, 1) << run->standardOutput();
    EXPECT_EQ(lastLine(run->standardOutput()).rfind("edited.zbj: the run differs at ", 0), 0u)
        << run->standardOutput();
}

TEST_F(JournalWindowTest, BrokenJournalsEndWithTheirLineAndStatusTwo) {
    const std::string good = readFileBytes(committedJournal("escape-at-once.zbj"));
    std::string newer = good;
    newer[8] = 0x7f; // the format's version, far ahead of any this game writes
    // Six bytes more: a run of 4,294,901,760 predicted calls before the first
    // record, which would keep a replay busy for days; refused as it is read.
    journalFormat::Journal decoded;
    ASSERT_EQ(journalFormat::readJournal(good, decoded), journalFormat::ReadStatus::Ok);
    std::string endless = good;
    endless.insert(journalFormat::encodeHeader(decoded.header).size(),
                   std::string("\x01\x80\x80\xFC\xFF\x0F", 6));
    const struct {
        const char* name;
        std::string bytes;
        const char* what;
    } cases[] = {
        {"empty.zbj", "", "is empty"},
        {"truncated.zbj", good.substr(0, good.size() / 2), "is truncated"},
        {"foreign.zbj", folder.readBytes("chrome.jpg"), "is not a Zorblax journal"},
        {"newer.zbj", newer, "is written by a newer version of the game"},
        {"corrupt.zbj", good + "x", "is corrupt"},
        {"endless.zbj", endless, "is corrupt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeBytes(c.name, c.bytes);
        GameProcess run("", folder, {"--replay", c.name, "--verify"});
        ASSERT_TRUE(run.waitForExit(START_TIMEOUT_MS));
        ASSERT_TRUE(run.result().exited);
        EXPECT_EQ(run.result().status, 2);
        EXPECT_EQ(run.standardError(), std::string(c.name) + ": " + c.what + "\n");
        EXPECT_FALSE(folder.exists("data.dat"));
        EXPECT_FALSE(folder.exists(LAST_RUN));
    }
}

// Checking needs none of the game's files and no X display, and plays no sound:
// SDL's disk driver would write whatever was mixed.
TEST_F(JournalWindowTest, ACheckNeedsNoDisplayNoGameFileAndPlaysNoSound) {
    GameFolder bare;
    for (const auto& entry : fs::directory_iterator(bare.path())) {
        fs::remove_all(entry.path());
    }
    const std::string journal = committedJournal("four-row-clear.zbj");
    GameProcess run("", bare, {"--verify", journal},
                    {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", bare.file("heard.raw")}});
    ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
    expectVerified(run, journal, "1 game: 1000");
    EXPECT_FALSE(bare.exists("heard.raw")) << "the sound device was opened";
    EXPECT_EQ(run.standardError(), "");
}

// One line per journal, in the order given, and the worst status: a journal
// that cannot be played outweighs one that differs, which outweighs the rest.
TEST_F(JournalWindowTest, SeveralJournalsAreCheckedInOneCallWithTheWorstStatus) {
    folder.writeBytes("good.zbj", readFileBytes(committedJournal("escape-at-once.zbj")));
    folder.writeBytes("edited.zbj", withFirstTickEdited());
    folder.writeBytes("cut.zbj", folder.readBytes("good.zbj").substr(0, 40));
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> lineStarts;
    } cases[] = {
        {{"--verify", "good.zbj", "good.zbj"},
         0,
         {"good.zbj: as recorded, 1 game: 0", "good.zbj: as recorded, 1 game: 0"}},
        {{"--verify", "good.zbj", "edited.zbj", "good.zbj"},
         1,
         {"good.zbj: as recorded", "edited.zbj: the run differs at ", "good.zbj: as recorded"}},
        {{"--replay", "cut.zbj", "edited.zbj", "good.zbj", "--verify"},
         2,
         {"edited.zbj: the run differs at ", "good.zbj: as recorded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " ... " + c.args.back());
        GameProcess run("", folder, c.args);
        ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
        ASSERT_TRUE(run.result().exited);
        EXPECT_EQ(run.result().status, c.status);
        const std::vector<std::string> lines = consoleLines(run.standardOutput());
        ASSERT_EQ(lines.size(), c.lineStarts.size()) << run.standardOutput();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(c.lineStarts[i], 0), 0u) << lines[i];
        }
        const bool cutGiven = std::find(c.args.begin(), c.args.end(), "cut.zbj") != c.args.end();
        EXPECT_EQ(run.standardError(), cutGiven ? "cut.zbj: is truncated\n" : "");
    }
}

// The scripted player's games, whose clears are known: six single rows for 600,
// and nine bricks beside a well, then an upright I for four rows at once.
TEST_F(JournalWindowTest, StatisticsFollowAVerdictOfAsRecordedOnly) {
    const std::string rows = committedJournal("row-clears.zbj");
    const std::string four = committedJournal("four-row-clear.zbj");
    folder.writeBytes("edited.zbj", withFirstTickEdited());
    GameProcess run("", folder, {"--verify", "--stats", rows, "edited.zbj", four});
    ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
    EXPECT_EQ(run.result().status, 1);
    const std::vector<std::string> lines = consoleLines(run.standardOutput());
    const std::string starts[] = {
        rows + ": as recorded, 1 game: 600",
        rows + ": game 1: 600 points, rows cleared 6 by one, 0 by two, 0 by three, 0 by four, "
               "bricks landed ",
        "edited.zbj: the run differs at ", // and nothing more
        four + ": as recorded, 1 game: 1000",
        four + ": game 1: 1000 points, rows cleared 0 by one, 0 by two, 0 by three, 1 by four, "
               "bricks landed ",
    };
    ASSERT_EQ(lines.size(), std::size(starts)) << run.standardOutput();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    }
    EXPECT_EQ(lines[0], starts[0]);
    EXPECT_EQ(lines[3], starts[3]);
    // One long brick landed: the upright I in the well.
    for (const char* word : {" 1 I ", " bricks a minute"}) {
        EXPECT_NE(lines[4].find(word), std::string::npos) << word;
    }
}

TEST_F(JournalWindowTest, JsonGivesOneObjectPerJournalWithItsGamesWhenAsRecorded) {
    const std::string four = committedJournal("four-row-clear.zbj");
    GameProcess run("", folder, {"--verify", "--json", four, "missing.zbj"});
    ASSERT_TRUE(run.waitForExit(VERIFY_TIMEOUT_MS));
    EXPECT_EQ(run.result().status, 2);
    const std::vector<std::string> lines = consoleLines(run.standardOutput());
    ASSERT_EQ(lines.size(), 2u) << run.standardOutput();
    const std::string played = "{\"journal\":\"" + four +
                               "\",\"status\":0,\"verdict\":\"as recorded, 1 game: 1000\","
                               "\"runMs\":";
    const std::string game = "\"games\":[{\"score\":1000,\"rowsCleared\":[0,0,0,1],"
                             "\"bricksLanded\":{";
    EXPECT_EQ(lines[0].rfind(played, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(game), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"lengthMs\":"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].back(), '}');
    EXPECT_EQ(lines[1], "{\"journal\":\"missing.zbj\",\"status\":2,\"verdict\":\"cannot read "
                        "the journal (No such file or directory)\"}");
}

// Not a check: with ZORBLAX_RECORD_JOURNALS set to a folder, plays one of these
// runs (pick it with --gtest_filter='*RecordANewJournal*NAME') and writes its
// journal there under its name, never over a file already there: a committed
// journal is never recorded again, a new case gets a new name and a new line
// here. XTEST taps cannot aim bricks: runs with row clears come from
// tools/journal_bot/record.sh.
struct ScriptedRun {
    const char* journal;
    void (JournalWindowTest::*play)();
};

void PrintTo(const ScriptedRun& r, std::ostream* out) {
    *out << r.journal;
}

class RecordANewJournal : public JournalWindowTest,
                          public testing::WithParamInterface<ScriptedRun> {};

// Writes `bytes` to `path` only if no file is there; fails the test otherwise.
void writeNewFile(const std::string& path, const std::string& bytes) {
    // O_EXCL: not over a file, a link or another recording's file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        ADD_FAILURE() << path
                      << " exists: a committed journal is never recorded again; give a new case "
                         "a new name";
        return;
    }
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        ADD_FAILURE() << path << ": cannot be written (" << std::strerror(error) << ")";
    }
}

TEST_P(RecordANewJournal, Play) {
    const char* to = std::getenv("ZORBLAX_RECORD_JOURNALS");
    if (to == nullptr) {
        GTEST_SKIP() << "set ZORBLAX_RECORD_JOURNALS=<folder> to record a journal of this run";
    }
    const std::string path = std::string(to) + "/" + GetParam().journal;
    ASSERT_FALSE(fs::exists(fs::symlink_status(path)))
        << path
        << " exists: a committed journal is never recorded again; give a new case a new "
           "name";
    (this->*GetParam().play)();
    ASSERT_FALSE(HasFatalFailure());
    writeNewFile(path, folder.readBytes(LAST_RUN));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordANewJournal,
    testing::Values(ScriptedRun{"escape-at-once.zbj", &JournalWindowTest::playEscapeAtOnce},
                    ScriptedRun{"game-to-the-top.zbj", &JournalWindowTest::playGameToTheTop},
                    ScriptedRun{"name-entry.zbj", &JournalWindowTest::playNameEntry},
                    ScriptedRun{"third-format-game-to-the-top.zbj",
                                &JournalWindowTest::playGameToTheTop}),
    [](const testing::TestParamInfo<ScriptedRun>& info) { return testNameOf(info.param.journal); });

} // namespace
