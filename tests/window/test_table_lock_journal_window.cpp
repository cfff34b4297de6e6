// Runs whose saves of the high-score table fail, recorded through the real
// program into a journal elsewhere and checked with --verify, without a display
// and drawn: a game directory that cannot be written (a read-only mount; a
// folder its player may not write, holding the lock file of an earlier run) and
// a link at the table's lock file.
// Root ignores permissions, so the game runs as "nobody" or in a mount
// namespace of its own; where neither is possible the tests say so and skip.
#include "tests/support/temp_directory.h"
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* RUN = "run.zbj";
constexpr const char* UNSHARE = "/usr/bin/unshare";
constexpr const char* SETPRIV = "/usr/bin/setpriv";
constexpr int VERIFY_TIMEOUT_MS = 240000;
// The scripted player takes about a minute for its game.
constexpr int BOT_TIMEOUT_MS = 240000;
constexpr const char* REPLAYED_SAVE_FAILURE =
    "Unable to save data.dat: as when the run was recorded";
constexpr const char* CREATE_FAILURE = "Error making new data file..!!";
// Where the score screen draws names, in the overlay's units.
constexpr int NAME_X = 25;

// What stands in the way of a save.
enum class Hindrance {
    ReadOnlyMount,       // the game directory mounted read-only
    FolderNotThePlayers, // a folder its player may not write; its lock file is theirs
    LinkToAFile,         // data.dat.lock a link to a file elsewhere
    DanglingLink,        // data.dat.lock a link to nothing
};

struct SaveCase {
    const char* name;
    Hindrance hindrance;
    const char* reason; // what each save that fails says after "Unable to save data.dat: "
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

bool writable(Hindrance hindrance) {
    return hindrance == Hindrance::LinkToAFile || hindrance == Hindrance::DanglingLink;
}

int linesStartingWith(const std::string& output, const std::string& start) {
    int count = 0;
    for (const std::string& line : consoleLines(output)) {
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

std::string lastLine(const std::string& output) {
    const std::vector<std::string> lines = consoleLines(output);
    return lines.empty() ? "" : lines.back();
}

// The folder's names but the game's captured output (".stdout", ".stderr").
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.') {
            names.insert(name);
        }
    }
    return names;
}

// Whether a read-only bind mount in a mount namespace of its own stops writes
// here (it needs root, and a container may refuse it).
bool readOnlyMountsWork() {
    TempDirectory probe("zorblax-mount-probe");
    const std::string command =
        std::string(UNSHARE) + " --mount sh -c 'mount --bind -o ro \"$0\" " +
        "\"$0\" && cd \"$0\" && ! touch probe' " + probe.path() + " >/dev/null 2>&1";
    return ::access(UNSHARE, X_OK) == 0 && std::system(command.c_str()) == 0 &&
           !fs::exists(probe.file("probe"));
}

class TableLockJournalTest : public PlayerTest, public testing::WithParamInterface<SaveCase> {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        const Hindrance hindrance = GetParam().hindrance;
        if (hindrance == Hindrance::ReadOnlyMount && !readOnlyMountsWork()) {
            GTEST_SKIP() << "no read-only bind mount in a mount namespace of its own here "
                            "(it needs root and unshare)";
        }
        if (hindrance == Hindrance::FolderNotThePlayers) {
            const passwd* nobody = ::getpwnam("nobody");
            if (::geteuid() != 0 || nobody == nullptr || ::access(SETPRIV, X_OK) != 0) {
                GTEST_SKIP() << "running the game as another user needs root, setpriv and a "
                                "user \"nobody\"";
            }
            player = nobody->pw_uid;
            playersGroup = nobody->pw_gid;
        }
    }

    // Puts the hindrance in place in the folder and gives the recording folder
    // to the player. The lock file of an earlier run is there but for the links.
    void hinder() {
        const Hindrance hindrance = GetParam().hindrance;
        if (writable(hindrance)) {
            elsewhere.write("not a lock", {'k', 'e', 'e', 'p'});
            fs::create_symlink(
                elsewhere.file(hindrance == Hindrance::LinkToAFile ? "not a lock" : "missing"),
                folder.file("data.dat.lock"));
            return;
        }
        folder.writeBytes("data.dat.lock", "");
        if (hindrance == Hindrance::FolderNotThePlayers) {
            ASSERT_EQ(::chown(folder.file("data.dat.lock").c_str(), player, playersGroup), 0);
            ASSERT_EQ(::chown(records.path().c_str(), player, playersGroup), 0);
            fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
        }
    }

    // The program and its first arguments that run `program` in the hindered folder.
    std::vector<std::string> startedIn(const std::string& program) const {
        switch (GetParam().hindrance) {
        case Hindrance::ReadOnlyMount:
            // The working directory is looked up again below the new mount.
            return {UNSHARE,
                    "--mount",
                    "sh",
                    "-c",
                    "mount --bind -o ro \"$0\" \"$0\" && cd \"$0\" && exec \"$@\"",
                    folder.path(),
                    program};
        case Hindrance::FolderNotThePlayers:
            return {SETPRIV,
                    "--reuid=" + std::to_string(player),
                    "--regid=" + std::to_string(playersGroup),
                    "--clear-groups",
                    "--",
                    program};
        case Hindrance::LinkToAFile:
        case Hindrance::DanglingLink:
            break;
        }
        return {program};
    }

    // A sanitizer build's suppressions file may sit where another user cannot
    // read it (a clone in root's own temporary folder), and the sanitizer then
    // refuses to start: that player gets a copy of its own.
    GameProcess::Environment sanitizerOptionsForThePlayer() const {
        const char* options = std::getenv("LSAN_OPTIONS");
        const std::string key = "suppressions=";
        if (GetParam().hindrance != Hindrance::FolderNotThePlayers || options == nullptr) {
            return {};
        }
        std::string changed = options;
        const std::size_t at = changed.find(key);
        if (at == std::string::npos) {
            return {};
        }
        const std::size_t from = at + key.size();
        const std::size_t to = std::min(changed.find(':', from), changed.size());
        const std::string copy = records.file("lsan.supp");
        fs::copy_file(changed.substr(from, to - from), copy, fs::copy_options::overwrite_existing);
        changed.replace(from, to - from, copy);
        return {{"LSAN_OPTIONS", changed}};
    }

    void start(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> command = startedIn(program);
        const std::string binary = command.front();
        command.erase(command.begin());
        command.insert(command.end(), args.begin(), args.end());
        game = std::make_unique<GameProcess>(server.display(), folder, command,
                                             sanitizerOptionsForThePlayer(), binary);
    }

    // A game ended at once, whose 0 beats every score of tableAllBelowZero,
    // and its name entered with `ups` taps of Up: the entry starts at "a".
    void enterAScore(int ups) {
        chooseMenuEntry(0, wallsShown);
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown));
        pause(300);
        for (int i = 0; i < ups; ++i) {
            tap("Up");
        }
        ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown));
    }

    // Checks the journal in a folder of its own with --verify, without a
    // display, then returns it checked again in the window (--draw), whose
    // output holds the replay's own console lines too.
    std::unique_ptr<GameProcess> verify(const std::string& bytes, const std::string& name) {
        replayFolder.writeBytes(name, bytes);
        GameProcess bare("", replayFolder, {"--verify", name});
        EXPECT_TRUE(bare.waitForExit(VERIFY_TIMEOUT_MS)) << name;
        EXPECT_TRUE(bare.result().exited && bare.result().status == 0)
            << "without a display: " << bare.standardOutput() << bare.standardError();
        auto run = std::make_unique<GameProcess>(
            server.display(), replayFolder,
            std::vector<std::string>{"--windowed", "--replay", name, "--verify", "--draw"});
        EXPECT_TRUE(run->waitForExit(VERIFY_TIMEOUT_MS)) << name;
        return run;
    }

    void expectVerified(GameProcess& run, const std::string& name, const std::string& games) {
        ASSERT_TRUE(run.result().exited) << "signal " << run.result().signal;
        EXPECT_EQ(run.result().status, 0) << run.standardOutput();
        EXPECT_EQ(lastLine(run.standardOutput()), name + ": as recorded, " + games);
        expectCleanStandardError(run);
    }

    // The journals the game kept for the run's entries, in the folder.
    std::set<std::string> keptJournals() const {
        std::set<std::string> kept;
        for (const std::string& name : namesIn(folder.path())) {
            if (name.rfind("journal-", 0) == 0) {
                kept.insert(name);
            }
        }
        return kept;
    }

    // The link at the lock file still points where it did, at what it did.
    void expectLinkUntouched() {
        const Hindrance hindrance = GetParam().hindrance;
        if (!writable(hindrance)) {
            return;
        }
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(folder.file("data.dat.lock"))));
        EXPECT_EQ(fs::read_symlink(folder.file("data.dat.lock")).string(),
                  elsewhere.file(hindrance == Hindrance::LinkToAFile ? "not a lock" : "missing"));
        EXPECT_EQ(readFileBytes(elsewhere.file("not a lock")), "keep");
        EXPECT_FALSE(fs::exists(elsewhere.file("missing")));
    }

    uid_t player = 0;
    gid_t playersGroup = 0;
    TempDirectory records{"zorblax-records"};
    TempDirectory elsewhere{"zorblax-elsewhere"};
    GameFolder replayFolder;
};

// Two games into the table, each save failing: the second save tries the first
// entry again, both stay in the table on screen, the table's file stays as it
// was, and the run and each kept journal replay as recorded, failing the same
// saves.
TEST_P(TableLockJournalTest, TwoEntriesThatCannotBeSavedReplayAsRecorded) {
    folder.writeBytes("data.dat", tableAllBelowZero());
    hinder();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> before = namesIn(folder.path());
    start(gameBinaryPath(), {"--record", records.file(RUN)});
    x = std::make_unique<XSession>(server.display());
    ASSERT_TRUE(x->connected());
    ASSERT_TRUE(waitForShot(menuShown, START_TIMEOUT_MS))
        << "no menu; stdout: " << game->standardOutput() << " stderr: " << game->standardError();
    enterAScore(0);
    ASSERT_FALSE(HasFatalFailure());
    enterAScore(1);
    ASSERT_FALSE(HasFatalFailure());
    // Nothing is lost: the table on screen has both names in its first two
    // rows, and the third entry (tableAllBelowZero's first) none. Each band
    // lies below the glyphs of the row above, which reach into the next row.
    chooseMenuEntry(1, textScreenShown);
    const Screenshot scores = grab();
    EXPECT_GT(overlayInk(scores, NAME_X, 61, NAME_X + 14, 70), 10) << "the first entry";
    EXPECT_GT(overlayInk(scores, NAME_X, 73, NAME_X + 14, 82), 10) << "the second entry";
    EXPECT_LE(overlayInk(scores, NAME_X, 85, NAME_X + 14, 94), 10) << "the third entry";
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();

    const std::string said = game->standardOutput();
    EXPECT_EQ(linesStartingWith(said, "Unable to save data.dat: "), 2) << said;
    EXPECT_EQ(linesStartingWith(said, std::string("Unable to save data.dat: ") + GetParam().reason),
              2)
        << said;
    EXPECT_EQ(folder.readBytes("data.dat"), tableAllBelowZero());
    expectLinkUntouched();
    // The names "a" and "b", each with the 14 blanks that follow it.
    const std::string firstKept = "journal-0-a" + std::string(14, '_') + ".zbj";
    const std::string secondKept = "journal-0-b" + std::string(14, '_') + ".zbj";
    std::set<std::string> expected = before;
    if (writable(GetParam().hindrance)) {
        // The journals are kept though the table was not saved, and none is removed.
        expected.insert({firstKept, secondKept});
        EXPECT_EQ(keptJournals(), (std::set<std::string>{firstKept, secondKept}));
    } else {
        EXPECT_EQ(linesStartingWith(said, firstKept + ": cannot write the journal ("), 1) << said;
        EXPECT_EQ(linesStartingWith(said, secondKept + ": cannot write the journal ("), 1) << said;
    }
    EXPECT_EQ(namesIn(folder.path()), expected) << "no temporary or other file is left";

    auto run = verify(readFileBytes(records.file(RUN)), RUN);
    expectVerified(*run, RUN, "2 games: 0 0");
    EXPECT_EQ(linesStartingWith(run->standardOutput(), REPLAYED_SAVE_FAILURE), 2)
        << run->standardOutput();
    if (writable(GetParam().hindrance)) {
        auto first = verify(folder.readBytes(firstKept), firstKept);
        expectVerified(*first, firstKept, "1 game: 0");
        auto second = verify(folder.readBytes(secondKept), secondKept);
        expectVerified(*second, secondKept, "2 games: 0 0");
    }
    EXPECT_FALSE(replayFolder.exists("data.dat")) << "a replay writes no table";
}

const SaveCase READ_ONLY_MOUNT{"ReadOnlyMount", Hindrance::ReadOnlyMount,
                               "data.dat.lock: Read-only file system"};
const SaveCase FOLDER_NOT_THE_PLAYERS{"FolderNotThePlayers", Hindrance::FolderNotThePlayers,
                                      "Permission denied"};

std::string caseName(const testing::TestParamInfo<SaveCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Hindrances, TableLockJournalTest,
    testing::Values(READ_ONLY_MOUNT, FOLDER_NOT_THE_PLAYERS,
                    SaveCase{"LinkToAFile", Hindrance::LinkToAFile,
                             "data.dat.lock: Too many levels of symbolic links"},
                    SaveCase{"DanglingLink", Hindrance::DanglingLink,
                             "data.dat.lock: Too many levels of symbolic links"}),
    caseName);

// No table yet: the game cannot create one and plays the built-in table, whose
// lowest score is 100. Taps cannot aim bricks, so the scripted player
// (tools/journal_bot) plays the game into that table with its name.
class NoTableJournalTest : public TableLockJournalTest {};

TEST_P(NoTableJournalTest, AGameIntoATableThatCouldNotBeCreatedReplaysAsRecorded) {
    hinder();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> before = namesIn(folder.path());
    start(ZORBLAX_JOURNAL_BOT_BINARY, {"rows", records.file(RUN)});
    ASSERT_TRUE(game->waitForExit(BOT_TIMEOUT_MS)) << game->standardOutput();
    ASSERT_TRUE(game->result().exited);
    ASSERT_EQ(game->result().status, 0) << game->standardOutput() << game->standardError();

    const std::string said = game->standardOutput();
    EXPECT_EQ(linesStartingWith(said, CREATE_FAILURE), 1) << said;
    EXPECT_EQ(linesStartingWith(said, std::string("Unable to save data.dat: ") + GetParam().reason),
              2)
        << "at start and at the save: " << said;
    EXPECT_EQ(linesStartingWith(said, "journal-"), 1) << "the kept journal cannot be written";
    EXPECT_EQ(namesIn(folder.path()), before) << "no table, temporary or other file is made";

    auto run = verify(readFileBytes(records.file(RUN)), RUN);
    ASSERT_TRUE(run->result().exited);
    EXPECT_EQ(run->result().status, 0) << run->standardOutput();
    const std::string verdict = lastLine(run->standardOutput());
    const std::string games = std::string(RUN) + ": as recorded, 1 game: ";
    ASSERT_EQ(verdict.rfind(games, 0), 0u) << run->standardOutput();
    EXPECT_GT(std::stoi(verdict.substr(games.size())), 100) << "the score entered the table";
    const std::string replayed = run->standardOutput();
    const std::size_t played = replayed.find("You scored ");
    ASSERT_NE(played, std::string::npos) << replayed;
    EXPECT_EQ(linesStartingWith(replayed.substr(played), REPLAYED_SAVE_FAILURE), 1)
        << "the replay's save fails as the recorded one did: " << replayed;
    EXPECT_FALSE(replayFolder.exists("data.dat")) << "a replay writes no table";
}

// A link at the lock file stops the first save as it stops any other: the
// table's case above covers it.
INSTANTIATE_TEST_SUITE_P(Hindrances, NoTableJournalTest,
                         testing::Values(READ_ONLY_MOUNT, FOLDER_NOT_THE_PLAYERS), caseName);

} // namespace
