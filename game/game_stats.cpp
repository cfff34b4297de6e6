/*
 * Keeps the running counts of one game and works out its totals from them when asked.
 */
#include "game/game_stats.h"

#include <algorithm>

void GameStats::dealt(int kind) {
    if (kind == BRICK_I) {
        sinceLongBrick = 0;
        return;
    }
    ++sinceLongBrick;
    longestLongBrickWait = std::max(longestLongBrickWait, sinceLongBrick);
}

void GameStats::cleared(int rows) {
    if (rows > 0) {
        // One row counts in clears[0], four in clears[3]; a larger number would also go into the
        // last slot.
        ++clears[std::min(rows, MOST_ROWS_AT_ONCE) - 1];
    }
}

int GameStats::bricksLanded() const {
    int bricks = 0;
    for (const int count : landed) {
        bricks += count;
    }
    return bricks;
}

double GameStats::bricksPerMinute() const {
    constexpr double MS_PER_MINUTE = 60000.0;
    const std::uint32_t length = lengthMs();
    // 30 bricks in 90000 ms give 20.0.
    return length == 0 ? 0.0 : bricksLanded() * MS_PER_MINUTE / length;
}
