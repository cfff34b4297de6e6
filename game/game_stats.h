// What one game did, counted as it goes, for the statistics of a checked
// journal. Nothing here steers the rules. Any layer from game/ up may include this.
#pragma once

#include "game/brick.h"

#include <cstdint>

// The most rows one landing can clear: a brick is four cells tall at most.
constexpr int MOST_ROWS_AT_ONCE = 4;

struct GameStats {
    int score = 0; // the game's final score, as the screens after it show it
    // Landings that cleared one, two, three and four rows.
    int clears[MOST_ROWS_AT_ONCE] = {};
    int landed[BRICK_KIND_COUNT] = {}; // bricks that landed, by BrickKind
    // The most bricks dealt in a row that were not the long one (I), counted
    // up to the next long one or to the game's end.
    int longestLongBrickWait = 0;
    int sinceLongBrick = 0;
    std::uint32_t firstTick = 0; // the clock as the game began (its seed)
    std::uint32_t lastTick = 0;  // the clock as the game last read it
    std::uint32_t pausedMs = 0;  // how long the game stood still in pauses

    // A brick of `kind` comes into the field.
    void dealt(int kind);
    // One landing cleared `rows` rows (none counts nothing).
    void cleared(int rows);
    void timedAt(std::uint32_t tick) { lastTick = tick; }

    int bricksLanded() const;
    // The time played, pauses left out; taken unsigned: the clock may wrap during a game.
    std::uint32_t lengthMs() const { return lastTick - firstTick - pausedMs; }
    // Bricks landed per minute of the game; 0 for a game of no length.
    double bricksPerMinute() const;
};
