// The high-score table screen: the ten entries as they have always been drawn,
// and a highlight that Up and Down move over the entries whose game was kept
// beside the table, for Return to choose one to watch. The app and the
// frontend's other screens include this (frontend/screens.h does).
#pragma once

#include "frontend/high_scores.h"
#include "platform/key_guard.h"

#include <cstdint>
#include <string>

// What the player did on the high-score table.
struct TableChoice {
    // NO_PLACE: left with the space bar; else the entry whose kept game the
    // player chose to watch.
    int watchedEntry;
};

// Everything the table screen remembers between its refreshes and between
// visits, in one plain value: a watched run plays the table too, so the app
// saves tableScreen, puts a fresh TableScreen{} in for the watched run and
// restores the saved one after it. A visit lasts until the space bar leaves the
// table: choosing a game to watch leaves the visit as it is, for the return.
struct TableScreen {
    // The highlighted entry (0 is the best), or NO_PLACE: until the visit's first
    // Up or Down, and for good when that found no kept game.
    int highlighted = NO_PLACE;
    // Whether this visit has looked for the entries' kept games (at its first Up
    // or Down), and what it found, entry by entry.
    bool keptLooked = false;
    bool kept[HIGH_SCORE_COUNT] = {};
    // The one line shown under the entries, "" for none.
    std::string line;
    // When the highlight last moved: a held Up or Down moves it again once per
    // KEY_GUARD_MS from here.
    std::uint32_t lastMoveTime = 0;
    // Return chooses once per press. A visit starts without a highlight, so a
    // Return still held from the menu is spent at the first refresh on nothing.
    KeyPress watchKey{VK_TABLE_WATCH};
};
extern TableScreen tableScreen;

// The table, until the space bar is down (the visit then ends: tableScreen is
// fresh again) or Return asks for the highlighted entry's kept game. Up and
// Down move the highlight over the entries with a kept game; until then the
// table is drawn as it always was. Draws nothing and waits for nothing while
// the window is closed or the frame is not shown (watch::showsFrame).
TableChoice showHighScores();
// The one line the table shows under its entries until it is left (a watch
// that could not be played); "" for none.
void sayOnTable(const std::string& line);
// Back to a table the player has not opened yet: no highlight, no line.
void resetTable();

// One frame of the table as tableScreen has it, drawn and swapped without polling.
void drawHighScoresFrame();
