// What a game counts for a checked journal's statistics.
#include "game/game_stats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds GameStats brick kinds, cleared rows and clock ticks by hand and checks the figures it
// derives from them; each case or test starts from a new object, so no count carries over.
TEST(GameStatsTest, TheLongestWaitForTheLongBrickCountsTheOthersDealtInARow) {
    const struct {
        std::vector<int> dealt;
        int longest;
    } cases[] = {
        {{}, 0},
        {{BRICK_I, BRICK_I}, 0},
        {{BRICK_S, BRICK_Z, BRICK_I, BRICK_T, BRICK_T, BRICK_T, BRICK_I, BRICK_O}, 3},
        // Up to the game's end, with no long brick to end the wait.
        {{BRICK_I, BRICK_O, BRICK_O, BRICK_L, BRICK_J}, 4},
        {{BRICK_O, BRICK_O, BRICK_O, BRICK_O, BRICK_O, BRICK_I, BRICK_T}, 5},
    };
    for (const auto& c : cases) {
        GameStats stats;
        for (const int kind : c.dealt) {
            stats.dealt(kind);
        }
        EXPECT_EQ(stats.longestLongBrickWait, c.longest) << c.dealt.size() << " dealt";
    }
}

TEST(GameStatsTest, ClearsAreCountedPerLandingByTheirRows) {
    GameStats stats;
    for (const int rows : {0, 1, 1, 2, 4, 3, 0, 1}) {
        stats.cleared(rows);
    }
    // The index is the number of rows less one: the three landings that clear one row end up in
    // clears[0], and the two that clear none appear in no slot.
    EXPECT_EQ(stats.clears[0], 3);
    EXPECT_EQ(stats.clears[1], 1);
    EXPECT_EQ(stats.clears[2], 1);
    EXPECT_EQ(stats.clears[3], 1);
}

TEST(GameStatsTest, LengthAndPaceComeFromTheClockAcrossItsWrap) {
    GameStats stats;
    // The unsigned difference survives the wrap: 0x100 ticks up to zero and 0x100 after it make
    // 0x200.
    stats.firstTick = 0xFFFFFF00u;
    stats.timedAt(0x00000100u);
    EXPECT_EQ(stats.lengthMs(), 0x200u);
    EXPECT_DOUBLE_EQ(stats.bricksPerMinute(), 0.0) << "no brick landed";

    stats.firstTick = 1000;
    stats.timedAt(1000 + 90000);
    // 45 bricks in 90000 ms, a minute and a half, make 30 a minute.
    stats.landed[BRICK_T] = 30;
    stats.landed[BRICK_I] = 15;
    EXPECT_EQ(stats.bricksLanded(), 45);
    EXPECT_DOUBLE_EQ(stats.bricksPerMinute(), 30.0);

    stats.timedAt(stats.firstTick);
    EXPECT_DOUBLE_EQ(stats.bricksPerMinute(), 0.0) << "a game of no length";
}

} // namespace
