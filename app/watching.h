// Watching a journal's game inside this run, in the game's own window: a
// table entry's kept game, the idle menu's demo, and the viewer's keys of
// --replay FILE. The watched run starts as a fresh process would; the part of
// its journal before its last game plays unseen, as fast as it can; its last
// game and the screens after it are shown, with a line saying whose game it
// is, its score and the speed. Afterwards the game's state, the table, the
// settings and the keys are as they were. Included by app/ only.
#pragma once

#include <string>

struct WatchRequest {
    std::string path;  // the journal
    std::string whose; // the name the line shows; "" for none
    bool demo = false; // the idle menu's: labelled so, and any key ends it
    int doublings = 0; // the speed it starts at (platform/watch.h)
};

struct WatchResult {
    enum class End {
        Finished,   // its game and the screens after it were shown, or its journal ended
        Stopped,    // the viewer ended it (Escape, a pad's Back)
        KeyPressed, // a demo ended by a key or button, which is not acted on
        CannotPlay, // its journal is missing, unreadable, or its run went another way
    };
    End end = End::Finished;
    // CannotPlay: what the table says, e.g. "this game is missing".
    std::string problem;
};

// Plays the journal's game to its end, or until the viewer or a demo's key
// ends it. Keys while watching: P or Space pause and resume, Right doubles the
// speed up to 16x, Left halves it down to 1/2x, Escape ends it; M and F11 as
// everywhere.
WatchResult watchGame(const WatchRequest& request);

// For --replay FILE: the same keys answer while the run's own replay is shown
// (its line shows once the viewer has paused or changed the speed).
void watchOwnReplay();

// The shell's side, each a no-op unless a watch runs: a game of the watched
// run starts (its last is shown from its first frame); a game's screens after
// it are over (the shown one's end the watch).
void watchedGameStarts();
void watchedGameOver();
// The table's Return: watches the entry's kept game; what went wrong, if
// anything, becomes the table's line.
void watchTableEntry(int entry);
// The idle menu's demo: the best entry's kept game that can be played, else
// the game that ships with the data (DEMO_JOURNAL_FILE). A key that ends it
// does nothing else.
void playDemo();
