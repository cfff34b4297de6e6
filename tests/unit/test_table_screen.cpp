// The high-score table's keys against the fake clock and keys: the highlight
// that Up and Down move over the entries with a kept game, its repeat, Return
// choosing once per press, and the space bar ending the visit. No window is
// open, so the table draws nothing and the refreshes follow one another at once.
#include "frontend/high_scores.h"
#include "frontend/kept_journals.h"
#include "frontend/table_screen.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t START_TIME = 50000;
// The clock moves this much from one refresh to the next; the guard is a whole
// number of refreshes, so a repeat falls on a refresh of its own.
constexpr std::uint32_t FRAME_MS = 7;
static_assert(KEY_GUARD_MS % FRAME_MS == 0, "the guard ends on a refresh");
constexpr int GUARD_REFRESHES = static_cast<int>(KEY_GUARD_MS / FRAME_MS);
// A tap: down this many refreshes, then up as many again, well past the guard.
constexpr int TAP_REFRESHES = 2;
constexpr int TAP_PITCH = GUARD_REFRESHES + 5;

// A key held over refreshes from..until-1, refreshes counted from 0.
struct Hold {
    int key;
    int from;
    int until;
};

std::vector<Hold> taps(const std::vector<int>& keys, int first = 0) {
    std::vector<Hold> holds;
    int at = first;
    for (int key : keys) {
        holds.push_back({key, at, at + TAP_REFRESHES});
        at += TAP_PITCH;
    }
    return holds;
}

int tapsEnd(const std::vector<Hold>& holds) {
    int end = 0;
    for (const Hold& h : holds) {
        end = std::max(end, h.until);
    }
    return end + TAP_PITCH;
}

// Runs one showHighScores with the keys held as scripted, refresh by refresh
// (each refresh begins with the table's poll of the space bar); the space bar
// goes down at refresh `spaceAt`.
struct TableRun {
    TableRun(std::vector<Hold> holds, int spaceAt) : holds(std::move(holds)), spaceAt(spaceAt) {}

    std::vector<Hold> holds;
    int spaceAt;
    // The clock at refresh 0.
    std::uint32_t startTime = START_TIME;

    // Called at the start of each refresh with its number, after the keys are set.
    std::function<void(int refresh)> onRefresh;

    TableChoice choice{NO_PLACE};
    // tableScreen's highlight and line at the end of each refresh that did not leave.
    std::vector<int> highlights;
    std::vector<std::string> lines;
    // Every key polled and every clock read (as -1), in order.
    std::vector<int> calls;

    void run() {
        int refresh = -1;
        fakePlatform::setKeyPollHook([this, &refresh](int key) {
            calls.push_back(key);
            if (key != VK_SPACE) {
                return;
            }
            if (refresh >= 0) {
                noteState();
            }
            ++refresh;
            fakePlatform::setTime(startTime + static_cast<std::uint32_t>(refresh) * FRAME_MS);
            fakePlatform::releaseAllKeys();
            for (const Hold& h : holds) {
                if (refresh >= h.from && refresh < h.until) {
                    fakePlatform::setKeyDown(h.key, true);
                }
            }
            fakePlatform::setKeyDown(VK_SPACE, refresh >= spaceAt);
            if (onRefresh) {
                onRefresh(refresh);
            }
        });
        fakePlatform::setTickHook([this] { calls.push_back(-1); });
        choice = showHighScores();
        if (choice.watchedEntry != NO_PLACE) {
            noteState();
        }
        fakePlatform::setKeyPollHook(nullptr);
        fakePlatform::setTickHook(nullptr);
        fakePlatform::releaseAllKeys();
    }

    void noteState() {
        highlights.push_back(tableScreen.highlighted);
        lines.push_back(tableScreen.line);
    }
};

TableRun runTable(std::vector<Hold> holds, int spaceAt) {
    TableRun run{std::move(holds), spaceAt};
    run.run();
    return run;
}

TableRun runTaps(const std::vector<int>& keys) {
    const std::vector<Hold> holds = taps(keys);
    return runTable(holds, tapsEnd(holds));
}

// The highlight after each tap of a run of taps, just before the next.
std::vector<int> afterEachTap(const TableRun& run, int tapCount) {
    std::vector<int> seen;
    for (int i = 1; i <= tapCount; ++i) {
        seen.push_back(run.highlights.at(static_cast<std::size_t>(i * TAP_PITCH - 1)));
    }
    return seen;
}

bool hasGlyphsOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == ' ';
    });
}

class TableScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        fakePlatform::setTime(START_TIME);
        setHighScoreFilePath(folder.file(HIGH_SCORE_FILE));
        highScores.loadOrCreate();
        resetTable();
    }

    void TearDown() override {
        resetTable();
        setHighScoreFilePath(HIGH_SCORE_FILE);
        fakePlatform::reset();
    }

    void keepGameOf(int entry) {
        std::ofstream(keptJournalPath(highScores.entry(entry))) << "a kept game";
    }

    void keepGamesOf(const std::set<int>& entries) {
        for (int entry : entries) {
            keepGameOf(entry);
        }
    }

    TempDirectory folder{"zorblax-table"};
};

TEST_F(TableScreenTest, FirstUpOrDownHighlightsTheBestEntryWithAKeptGame) {
    struct Case {
        const char* what;
        std::set<int> kept;
        int key;
        std::uint32_t clockAt;
    };
    const Case cases[] = {
        {"down, kept lower down", {3, 7}, VK_TABLE_DOWN, START_TIME},
        {"up, kept lower down", {3, 7}, VK_TABLE_UP, START_TIME},
        {"down, the best kept", {0, 9}, VK_TABLE_DOWN, START_TIME},
        {"up, only the last kept", {9}, VK_TABLE_UP, START_TIME},
        // The clock has just wrapped, or just started: no earlier move holds it up.
        {"down, the clock just past zero", {4}, VK_TABLE_DOWN, KEY_GUARD_MS / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory table{"zorblax-table-case"};
        setHighScoreFilePath(table.file(HIGH_SCORE_FILE));
        highScores.loadOrCreate();
        keepGamesOf(c.kept);

        TableRun run{{{c.key, 0, TAP_REFRESHES}}, TAP_PITCH};
        run.startTime = c.clockAt;
        run.run();
        // The press counts at once, at the first refresh.
        for (int highlight : run.highlights) {
            EXPECT_EQ(highlight, *c.kept.begin());
        }
        EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::ScoreScreen);
    }
}

TEST_F(TableScreenTest, UpAndDownMoveOverTheKeptGamesOnlyAndWrapRound) {
    keepGamesOf({1, 4, 8});
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<int> highlights;
    };
    const Case cases[] = {
        {"down to the last and round to the first",
         {VK_TABLE_DOWN, VK_TABLE_DOWN, VK_TABLE_DOWN, VK_TABLE_DOWN},
         {1, 4, 8, 1}},
        {"up from the first round to the last",
         {VK_TABLE_UP, VK_TABLE_UP, VK_TABLE_UP, VK_TABLE_UP},
         {1, 8, 4, 1}},
        {"down and back up", {VK_TABLE_DOWN, VK_TABLE_DOWN, VK_TABLE_UP}, {1, 4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTable();
        const TableRun run = runTaps(c.keys);
        EXPECT_EQ(afterEachTap(run, static_cast<int>(c.keys.size())), c.highlights);
    }
}

TEST_F(TableScreenTest, OneKeptGameKeepsTheHighlightWhereverTheKeysGo) {
    keepGameOf(5);
    const TableRun run = runTaps({VK_TABLE_DOWN, VK_TABLE_DOWN, VK_TABLE_UP});
    EXPECT_EQ(afterEachTap(run, 3), (std::vector<int>{5, 5, 5}));
}

TEST_F(TableScreenTest, HeldKeyMovesOncePerGuardIntervalFromItsLastMove) {
    for (int entry = 0; entry < HIGH_SCORE_COUNT; ++entry) {
        keepGameOf(entry);
    }
    constexpr int HELD_REFRESHES = 3 * GUARD_REFRESHES + 4;
    const TableRun run = runTable({{VK_TABLE_DOWN, 0, HELD_REFRESHES}}, HELD_REFRESHES + 2);

    // The refreshes at which the highlight moved: the first at once, then one
    // whole guard interval after the one before.
    std::vector<int> moves;
    int before = NO_PLACE;
    for (std::size_t i = 0; i < run.highlights.size(); ++i) {
        if (run.highlights[i] != before) {
            moves.push_back(static_cast<int>(i));
            before = run.highlights[i];
        }
    }
    std::vector<int> expected;
    for (int at = 0; at < HELD_REFRESHES; at += GUARD_REFRESHES) {
        expected.push_back(at);
    }
    EXPECT_EQ(moves, expected);
    // Each move one entry down from the best.
    EXPECT_EQ(run.highlights.back(), static_cast<int>(expected.size()) - 1);
}

TEST_F(TableScreenTest, TapSoonerThanTheGuardAfterAMoveIsRefused) {
    keepGamesOf({2, 6});
    const int late = GUARD_REFRESHES + 1;
    const int soon = GUARD_REFRESHES / 2;
    struct Case {
        const char* what;
        int secondTapAt;
        int highlight;
    };
    const Case cases[] = {{"after the guard", late, 6}, {"within the guard", soon, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTable();
        const TableRun run =
            runTable({{VK_TABLE_DOWN, 0, 1}, {VK_TABLE_DOWN, c.secondTapAt, c.secondTapAt + 1}},
                     c.secondTapAt + 3);
        EXPECT_EQ(run.highlights.back(), c.highlight);
    }
}

TEST_F(TableScreenTest, KeptGamesAreLookedForOncePerVisit) {
    keepGameOf(6);
    // Kept after the visit's first Down looked: unseen until the next visit.
    TableRun run{taps({VK_TABLE_DOWN, VK_TABLE_DOWN}), 2 * TAP_PITCH};
    run.onRefresh = [this](int refresh) {
        if (refresh == TAP_PITCH / 2) {
            keepGameOf(2);
        }
    };
    run.run();
    EXPECT_EQ(afterEachTap(run, 2), (std::vector<int>{6, 6}));

    // The next visit looks again.
    std::remove(keptJournalPath(highScores.entry(6)).c_str());
    const TableRun next = runTaps({VK_TABLE_DOWN, VK_TABLE_DOWN});
    EXPECT_EQ(afterEachTap(next, 2), (std::vector<int>{2, 2}));
}

TEST_F(TableScreenTest, NoKeptGameSaysSoAndLeavesNoHighlight) {
    // A player's own journal beside the table is no entry's kept game.
    std::ofstream(folder.file("journal-my-best-run.zbj")) << "the player's";
    const TableRun run = runTaps({VK_TABLE_DOWN, VK_TABLE_UP, VK_TABLE_WATCH});

    EXPECT_EQ(run.choice.watchedEntry, NO_PLACE);
    for (int highlight : run.highlights) {
        EXPECT_EQ(highlight, NO_PLACE);
    }
    const std::string said = run.lines.front();
    EXPECT_FALSE(said.empty()) << "the first Down says no game is kept";
    // The small tile font draws letters, digits and blanks only.
    EXPECT_TRUE(hasGlyphsOnly(said)) << said;
    for (const std::string& line : run.lines) {
        EXPECT_EQ(line, said);
    }
    EXPECT_TRUE(tableScreen.line.empty()) << "the space bar takes the line away";
}

TEST_F(TableScreenTest, ReturnChoosesTheHighlightedEntryOncePerPress) {
    keepGamesOf({3, 5});
    struct Case {
        const char* what;
        std::vector<Hold> holds;
        int choice; // NO_PLACE: the space bar left
    };
    const int later = 2 * TAP_PITCH;
    const Case cases[] = {
        {"pressed on a highlight",
         {{VK_TABLE_DOWN, 0, 1},
          {VK_TABLE_DOWN, TAP_PITCH, TAP_PITCH + 1},
          {VK_TABLE_WATCH, later, later + 1}},
         5},
        {"pressed with no highlight", {{VK_TABLE_WATCH, 0, 1}}, NO_PLACE},
        {"held from the menu while a highlight came",
         {{VK_TABLE_WATCH, 0, later}, {VK_TABLE_DOWN, TAP_PITCH, TAP_PITCH + 1}},
         NO_PLACE},
        {"held from the menu, then pressed again",
         {{VK_TABLE_WATCH, 0, TAP_PITCH + 3},
          {VK_TABLE_DOWN, TAP_PITCH, TAP_PITCH + 1},
          {VK_TABLE_WATCH, later, later + 1}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTable();
        const TableRun run = runTable(c.holds, later + TAP_PITCH);
        EXPECT_EQ(run.choice.watchedEntry, c.choice);
        if (c.choice != NO_PLACE) {
            EXPECT_EQ(static_cast<int>(run.highlights.size()), later + 1)
                << "chosen at the press itself";
        }
    }
}

TEST_F(TableScreenTest, BackFromAWatchTheVisitGoesOnAndTheHeldReturnDoesNotChooseAgain) {
    keepGamesOf({4, 7});
    const int chooseAt = 2 * TAP_PITCH;
    const TableRun chose = runTable({{VK_TABLE_DOWN, 0, 1},
                                     {VK_TABLE_DOWN, TAP_PITCH, TAP_PITCH + 1},
                                     {VK_TABLE_WATCH, chooseAt, chooseAt + TAP_PITCH}},
                                    chooseAt + TAP_PITCH);
    ASSERT_EQ(chose.choice.watchedEntry, 7);

    // The watch could not be played; Return is still held on coming back.
    const std::string problem = "The game is missing";
    sayOnTable(problem);
    const int pressAgainAt = TAP_PITCH;
    const TableRun back =
        runTable({{VK_TABLE_WATCH, 0, 5}, {VK_TABLE_WATCH, pressAgainAt, pressAgainAt + 1}},
                 pressAgainAt + TAP_PITCH);
    EXPECT_EQ(back.choice.watchedEntry, 7) << "chosen again by a new press";
    ASSERT_EQ(static_cast<int>(back.highlights.size()), pressAgainAt + 1)
        << "chosen at the new press, not before";
    for (std::size_t i = 0; i < back.highlights.size(); ++i) {
        EXPECT_EQ(back.highlights[i], 7);
        EXPECT_EQ(back.lines[i], problem);
    }
}

TEST_F(TableScreenTest, SpaceBarEndsTheVisitAsResetTableDoes) {
    keepGamesOf({1, 2});
    TableRun run{taps({VK_TABLE_DOWN, VK_TABLE_DOWN}), 0};
    run.spaceAt = tapsEnd(run.holds);
    sayOnTable("The game could not be watched");
    run.run();
    ASSERT_EQ(run.highlights.back(), 2);
    EXPECT_EQ(run.choice.watchedEntry, NO_PLACE);
    EXPECT_EQ(tableScreen.highlighted, NO_PLACE);
    EXPECT_FALSE(tableScreen.keptLooked);
    EXPECT_TRUE(tableScreen.line.empty());
    for (bool kept : tableScreen.kept) {
        EXPECT_FALSE(kept);
    }
}

TEST_F(TableScreenTest, KeysUpReadNoClockAndThePollsKeepTheirOrder) {
    const TableRun run = runTable({}, 6);
    EXPECT_EQ(std::count(run.calls.begin(), run.calls.end(), -1), 0)
        << "a journal of an earlier release recorded no clock reading here";
    // Each refresh: the space bar first, then the desktop keys, then the table's own.
    std::vector<std::vector<int>> refreshes;
    for (int call : run.calls) {
        if (call == VK_SPACE) {
            refreshes.emplace_back();
        }
        refreshes.back().push_back(call);
    }
    ASSERT_EQ(refreshes.size(), 7u);
    const std::vector<int> tableKeys = {VK_TABLE_UP, VK_TABLE_DOWN, VK_TABLE_WATCH};
    for (std::size_t i = 0; i + 1 < refreshes.size(); ++i) {
        const std::vector<int>& polls = refreshes[i];
        ASSERT_GT(polls.size(), tableKeys.size());
        EXPECT_EQ(std::vector<int>(polls.end() - 3, polls.end()), tableKeys);
        EXPECT_EQ(std::count(polls.begin(), polls.end() - 3, VK_TABLE_UP), 0);
    }
    // The refresh that leaves polls the space bar only.
    EXPECT_EQ(refreshes.back(), std::vector<int>{VK_SPACE});
}

} // namespace
