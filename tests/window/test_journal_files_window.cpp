// The journal's and the table's files on a hostile machine, through the real
// program: another copy stopped while it holds the table's lock, a FIFO or a
// hard link where the run's journal goes, a FIFO given to --replay.
#include "platform/journal/journal_format.h"
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* LOCK_LINE = "Unable to save data.dat: another copy of the game holds "
                                  "data.dat.lock; the entry is saved with the next save";
// Far beyond the save's wait for the lock, for a slow machine.
constexpr int LOCK_LINE_TIMEOUT_MS = 30000;
constexpr int CLOSE_TIMEOUT_MS = 30000;
constexpr int VERIFY_TIMEOUT_MS = 240000;

std::string lastLine(const std::string& output) {
    const std::vector<std::string> lines = consoleLines(output);
    return lines.empty() ? "" : lines.back();
}

// Another copy of the game, stopped (SIGSTOP) while it holds the table's lock,
// until the test kills it.
class StoppedLockHolder {
  public:
    explicit StoppedLockHolder(const std::string& lockPath) {
        pid = fork();
        if (pid == 0) {
            const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
                _exit(1);
            }
            ::raise(SIGSTOP);
            _exit(0);
        }
        // Stopped means locked.
        int status = 0;
        held = pid > 0 && ::waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() { letGo(); }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    bool holds() const { return held; }
    // Killed, its lock goes with it.
    void letGo() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

  private:
    pid_t pid = -1;
    bool held = false;
};

class JournalFilesWindowTest : public PlayerTest {
  protected:
    // A game ended at once, whose 0 beats every stored score, and its name
    // entered as it stands.
    void enterAScore() {
        chooseMenuEntry(0, wallsShown);
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, nameEntryShown));
        pause(300);
        tap("Return");
    }
};

// The save waits a few seconds with the window alive, says so, and the game
// goes on; the entry goes into the file with the next save, and the run, lock
// wait and all, replays as recorded.
TEST_F(JournalFilesWindowTest, ASaveWaitingForAStoppedCopysLockGoesOnAndSavesLater) {
    folder.writeBytes("data.dat", tableAllBelowZero());
    StoppedLockHolder other(folder.file("data.dat.lock"));
    ASSERT_TRUE(other.holds());
    startGame();
    enterAScore();
    ASSERT_TRUE(waitUntil([&] { return outputHas(LOCK_LINE); }, LOCK_LINE_TIMEOUT_MS))
        << game->standardOutput();
    ASSERT_TRUE(waitForShot(menuShown)) << "the game goes on";
    EXPECT_EQ(folder.readBytes("data.dat"), tableAllBelowZero());

    other.letGo();
    enterAScore();
    ASSERT_TRUE(waitForShot(menuShown));
    quitFromMenu();
    const std::string below = tableAllBelowZero();
    const std::string saved = folder.readBytes("data.dat");
    ASSERT_EQ(saved.size(), below.size());
    EXPECT_EQ(saved.substr(0, NAME_OFFSET), std::string(NAME_OFFSET, '\0')) << "the first 0";
    EXPECT_EQ(saved.substr(ENTRY_BYTES, NAME_OFFSET), std::string(NAME_OFFSET, '\0'))
        << "the second 0";
    EXPECT_EQ(saved.substr(2 * ENTRY_BYTES), below.substr(0, below.size() - 2 * ENTRY_BYTES));

    GameFolder elsewhere;
    elsewhere.writeBytes(LAST_RUN, folder.readBytes(LAST_RUN));
    GameProcess replay(server.display(), elsewhere,
                       {"--windowed", "--replay", LAST_RUN, "--verify"});
    ASSERT_TRUE(replay.waitForExit(VERIFY_TIMEOUT_MS));
    EXPECT_EQ(replay.result().status, 0) << replay.standardOutput();
    EXPECT_EQ(lastLine(replay.standardOutput()),
              std::string(LAST_RUN) + ": as recorded, 2 games: 0 0");
}

TEST_F(JournalFilesWindowTest, TheCloseButtonWorksWhileASaveWaitsForTheLock) {
    folder.writeBytes("data.dat", tableAllBelowZero());
    StoppedLockHolder other(folder.file("data.dat.lock"));
    ASSERT_TRUE(other.holds());
    startGame();
    const std::optional<WindowInfo> window = x->findWindow("Zorblax");
    ASSERT_TRUE(window.has_value());
    enterAScore();
    x->askToClose(window->id);
    ASSERT_TRUE(game->waitForExit(CLOSE_TIMEOUT_MS)) << "the close button was ignored";
    EXPECT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 0);
    EXPECT_EQ(folder.readBytes("data.dat"), tableAllBelowZero());
}

// A player's own journals beside the table stay; the game removes only the
// journal it kept for an entry that left the table.
TEST_F(JournalFilesWindowTest, OnlyTheJournalOfAFallenEntryIsRemoved) {
    folder.writeBytes("data.dat", tableAllBelowZero());
    // tableAllBelowZero's first entry (-1, no name) stays, its last (-10) falls.
    const std::set<std::string> before = {"journal-my-best-run.zbj", "journal-from-a-friend.zbj",
                                          "journal--1-.zbj"};
    for (const std::string& name : before) {
        folder.writeBytes(name, "a journal");
    }
    folder.writeBytes("journal--10-.zbj", "the fallen entry's");
    startGame();
    enterAScore();
    ASSERT_TRUE(waitForShot(menuShown));
    quitFromMenu();
    std::set<std::string> journals;
    std::string entered;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("journal-0-", 0) == 0) {
            entered = name;
        } else if (name.rfind("journal-", 0) == 0) {
            journals.insert(name);
        }
    }
    EXPECT_EQ(journals, before);
    EXPECT_FALSE(entered.empty()) << "the new entry's journal is kept";
    for (const std::string& name : before) {
        EXPECT_EQ(folder.readBytes(name), "a journal");
    }
}

// What is found where the run's journal goes is never written through: the
// game records into a file of its own, on disk from its start, or says why not.
TEST_F(JournalFilesWindowTest, AFifoOrAHardLinkAtThePartFileIsNeverWrittenThrough) {
    const std::string part = std::string(LAST_RUN) + ".part";
    const struct {
        const char* what;
        std::function<void(const GameFolder&)> put;
        bool recorded;
    } cases[] = {
        {"a hard link to the table",
         [&](const GameFolder& f) {
             ASSERT_EQ(::link(f.file("data.dat").c_str(), f.file(part).c_str()), 0);
         },
         true},
        {"a FIFO", [&](const GameFolder& f) { ASSERT_EQ(::mkfifo(f.file(part).c_str(), 0600), 0); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.remove(LAST_RUN);
        folder.remove(part);
        folder.writeBytes("data.dat", defaultTable());
        c.put(folder);
        startGame();
        ASSERT_FALSE(HasFatalFailure());
        if (c.recorded) {
            // The header is there at once, the run's first read of the table in it.
            journalFormat::Journal journal;
            EXPECT_TRUE(waitUntil(
                [&] {
                    return journalFormat::readJournal(folder.readBytes(part), journal) ==
                           journalFormat::ReadStatus::Truncated;
                },
                SCREEN_TIMEOUT_MS));
            EXPECT_EQ(journal.header.table, defaultTable());
        }
        quitFromMenu();
        EXPECT_EQ(folder.readBytes("data.dat"), defaultTable());
        EXPECT_EQ(folder.exists(LAST_RUN), c.recorded);
        EXPECT_EQ(outputHas(part + ": cannot write the journal (not a regular file); the game "
                                   "goes on"),
                  !c.recorded)
            << game->standardOutput();
    }
}

TEST_F(JournalFilesWindowTest, AFifoGivenToReplayIsABrokenJournal) {
    ASSERT_EQ(::mkfifo(folder.file("fifo.zbj").c_str(), 0600), 0);
    runUntilExit({"--replay", "fifo.zbj"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(game->result().exited);
    EXPECT_EQ(game->result().status, 2);
    EXPECT_EQ(game->standardError().rfind("fifo.zbj: cannot read the journal (", 0), 0u)
        << game->standardError();
}

} // namespace
