// The full-screen text screens around a game: the credits, the game-over screen
// and the name entry for a score that enters the table, and the high-score
// table (frontend/table_screen.h, included here). Each runs its own frames
// until the player leaves it, polling the keys.
#pragma once

#include "frontend/table_screen.h"
#include "platform/window.h"

#include <cstdint>
#include <string>

// When name entry last took a key (it takes one per KEY_GUARD_MS); kept for the whole run, so a
// Return still held from the previous screen counts only after the guard.
extern std::uint32_t lastNameKeyTime;
// Drives the cursor's cycling colour; grows by 0.1 per name-entry frame, never reset.
extern float colourPhase;
// Whether a name entry has opened in this run; the first one starts the key guard.
extern bool nameEntryOpened;

// The credits, until the space bar is down.
void showCredits();
// After a game: the name entry if lastScore enters the table, otherwise the
// game-over screen until the space bar is down.
void showGameOver();
// Lets the player write a name with the arrow keys; Return stores it with
// lastScore at the table index position and saves the table.
void enterName(int position);

// Runs a screen whose picture does not change until the space bar is down: it
// is drawn and shown when first opened, when the window lost its picture
// (expose, resize) and every STILL_REDRAW_REFRESHES anyway; every other
// refresh only polls the keys, at the same pace.
void showStillScreen(void (*drawFrame)());
// The window's interval, under the name these screens have always used.
using gameWindow::STILL_REDRAW_REFRESHES;

// Single frames of the space-bar screens, drawn and swapped without polling.
void drawCreditsFrame();
void drawGameOverFrame();
