// Checking journals without a window (--verify FILE...): each journal is played
// by the rules alone in a child process of its own, so that every check starts
// from the program's first state, and each says one line (or one JSON object).
#pragma once

#include "app/options.h"
#include "game/game_stats.h"

// Checks every journal of the command line in turn; returns 0 when all ran as
// recorded, 1 when one differs, 2 when one cannot be played.
int checkJournals(const CommandLine& commandLine);

// A game of the run being checked has ended: its statistics, for --stats and --json.
void noteCheckedGame(const GameStats& stats);
