// A paused game: the pause screen, where the player changes the volumes and
// whether leaving the window pauses, then the count back into play. Nothing
// of the game moves meanwhile; the game shifts its clocks by the time it stood
// still. Between the game's rules only (game/).
#pragma once

#include "game/game_view.h"

#include <cstdint>

// The board as the pause found it, for the count back into play.
struct StillBoard {
    const int* grid;
    int columns;
    int rows;
    int score;
    int nextKind;
};

// The count back into play shows COUNT_FROM, ..., 1, each for COUNT_STEP_MS.
constexpr int COUNT_FROM = 3;
constexpr std::uint32_t COUNT_STEP_MS = 500;

// When the pause screen last took an arrow key (one per KEY_GUARD_MS, so a
// held arrow repeats); kept for the whole run.
extern std::uint32_t lastPauseKeyTime;

enum class PauseEnd { Resumed, GameEnded };

// Polled once per frame of play: whether a pause starts now, because the pause
// key went down (a key still held from the pause before does not count) or
// the game's window was left.
bool pauseAsked();

// Runs a pause from its first frame: until the pause key is pressed again,
// then the count; or until Escape ends the game. Sets `stoodStillMs` to how
// long the game stood still, the count included.
PauseEnd runPause(GameView& view, const StillBoard& board, std::uint32_t& stoodStillMs);
