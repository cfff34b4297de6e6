// The journals kept for table entries, beside the table wherever it lies: the
// game removes only those it made for entries that left the table, never a
// player's own journals, and never one whose entry the file still holds.
#include "frontend/high_scores.h"
#include "frontend/kept_journals.h"
#include "platform/journal.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::set<std::string> journalsIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("journal-", 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

HighScoreEntry entryOf(std::int32_t score, const char* name) {
    HighScoreEntry entry{score, {}};
    std::strncpy(entry.name, name, sizeof entry.name);
    return entry;
}

// Runs `act` in a child that records its run (a recording lasts the process's
// life), with the table in `folder`; returns the child's console.
std::string inRecordedChild(const std::string& folder, const std::function<void()>& act) {
    const ChildEnd end = runInChild([&folder, &act] {
        setHighScoreFilePath(folder + "/" + HIGH_SCORE_FILE);
        journal::startRecording(folder + "/" + journal::LAST_RUN_FILE, "1");
        act();
        return 0;
    });
    EXPECT_TRUE(end.exited && end.status == 0) << end.said;
    return end.said;
}

const char* const PLAYERS_OWN[] = {"journal-my-best-run.zbj", "journal-from-a-friend.zbj"};

class KeptJournalsTest : public ::testing::Test {
  protected:
    // The default table in `table`'s folder, with a journal for its last entry
    // (about to fall off) and its first, and the player's own journals.
    void SetUp() override {
        inRecordedChild(table.path(), [] {
            HighScoreTable scores;
            scores.loadOrCreate();
        });
        for (const std::string& name : {falling, staying}) {
            std::ofstream(table.file(name)) << "kept by the game";
        }
        for (const char* name : PLAYERS_OWN) {
            std::ofstream(table.file(name)) << "the player's";
        }
    }

    TempDirectory table{"zorblax-kept"};
    TempDirectory elsewhere{"zorblax-elsewhere"};
    WorkingDirectory inside{elsewhere.path()};
    const std::string falling = keptJournalName(entryOf(100, "yeah           "));
    const std::string staying = keptJournalName(entryOf(500, "Code By quorlip"));
    const std::string entered = keptJournalName(entryOf(9000, "champion"));
};

TEST_F(KeptJournalsTest, OnlyTheJournalOfAnEntryThatLeftTheTableIsRemoved) {
    const std::string said = inRecordedChild(table.path(), [] {
        HighScoreTable scores;
        scores.loadOrCreate();
        keepJournalsOfTable(scores, scores.saveWithNewEntry(0, "champion", 9000));
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(journalsIn(table.path()),
              (std::set<std::string>{PLAYERS_OWN[0], PLAYERS_OWN[1], staying, entered}));
    EXPECT_TRUE(journalsIn(elsewhere.path()).empty()) << "kept beside the table only";
    EXPECT_EQ(readFileBytes(table.file(PLAYERS_OWN[0])), "the player's");
}

// A full disk: the table cannot be saved, so the entry that fell off in memory
// is still in the file, and its journal stays; the copy that failed is said.
TEST_F(KeptJournalsTest, AnEntryTheFileStillHoldsKeepsItsJournal) {
    const std::string before = readFileBytes(table.file(HIGH_SCORE_FILE));
    const std::string said = inRecordedChild(table.path(), [] {
        HighScoreTable scores;
        scores.loadOrCreate();
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        keepJournalsOfTable(scores, scores.saveWithNewEntry(0, "champion", 9000));
    });
    EXPECT_NE(said.find("Unable to save " + table.file(HIGH_SCORE_FILE) + ": File too large"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(table.file(entered) +
                        ": cannot write the journal (File too large); the game goes on"),
              std::string::npos)
        << said;
    EXPECT_EQ(readFileBytes(table.file(HIGH_SCORE_FILE)), before);
    EXPECT_EQ(journalsIn(table.path()),
              (std::set<std::string>{PLAYERS_OWN[0], PLAYERS_OWN[1], staying, falling}));
}

} // namespace
