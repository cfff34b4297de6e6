// The full-screen text screens around a game: the high-score table, the
// credits, the game-over screen and the name entry for a score that enters the
// table. Each runs its own frames until the player leaves it, polling the keys.
#pragma once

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

// What the player did on the high-score table.
struct TableChoice {
    // NO_PLACE (frontend/high_scores.h): left with the space bar; else the
    // entry whose kept game the player chose to watch.
    int watchedEntry;
};
// The table, until the space bar is down or Return asks for the highlighted
// entry's kept game. Up and Down move the highlight over the entries with a
// kept game; until then the table is drawn as it always was.
TableChoice showHighScores();
// The one line the table shows under its entries until it is left (a watch
// that could not be played); "" for none.
void sayOnTable(const std::string& line);
// Back to a table the player has not opened yet: no highlight, no line.
void resetTable();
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
void drawHighScoresFrame();
void drawCreditsFrame();
void drawGameOverFrame();
