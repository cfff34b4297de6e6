// Watching a journal inside a run: a kept game shown from the high-score
// table, the idle menu's demo, and the keys and pace of any watched replay
// (--replay FILE's too). While a watch runs, the key, clock and sleep services
// and the high-score table's reads and writes answer from the watched
// journal, and the game above sees a replay (journal::replaying() is true,
// journal::recording() false), so it touches none of the player's files. The
// run's own journal keeps the watched journal's bytes and the viewer's keys,
// so that it replays and verifies the watch too (format 4's FILE_READ
// records; the watched journal's own calls are not written again). Any layer
// may include this; the viewer's keys and the pace are the journal's back
// end's (platform/journal/journal_services.cpp; the tests' fake has its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace watch {

// Whether a file is at `path`, as this run found it: a replay finds what the
// recorded run found, whatever the replaying machine holds.
bool fileFound(const std::string& path);

// What opening a journal to watch found.
struct Opening {
    bool ok = false;
    // Why it cannot be watched, for one line on screen ("is missing",
    // "is truncated", "comes from a newer game", ...); empty when ok.
    std::string problem;
    // Its games' final scores as recorded, in order.
    std::vector<std::int32_t> scores;
};

// Starts answering the services from the journal at `path`: read from the
// file in a live run (its bytes go into the run's journal when recording),
// from the run's own journal when that is replayed. A watched run that
// watches in turn nests, to MAX_DEPTH. On a failure nothing changes. The
// pace's speed and unseen part stay as they are; stop() puts back those of
// before the start.
Opening start(const std::string& path);
constexpr int MAX_DEPTH = 4;
// Whether a watch is running.
bool active();
// Ends the innermost watch: the services answer for the run (or the watch
// around it) again. Whoever catches Ended calls this before any other
// service: until then every call made outside the unwinding throws the
// watch's end again (so an end thrown for a watch around the innermost one
// reaches its own starter in turn).
void stop();

// Thrown out of a service call while a watch runs, when the watched journal
// is used up or its run goes another way than it did (`differs`, with the
// replayer's words in `why`); also thrown by the viewer who ends a watch.
// Caught by whoever started the watch, who then calls stop().
struct Ended {
    bool differs = false;
    std::string why;
};

// The speeds a watched replay is shown at: 2 to the power of SLOWEST..FASTEST
// (1/2x to 16x); 0 is the recorded pace.
constexpr int SLOWEST_DOUBLINGS = -1;
constexpr int FASTEST_DOUBLINGS = 4;

// The pace of the replay being watched: the innermost watch, else the run's
// own replay (--replay, not --verify). Each of its clock readings waits
// until it is due at the speed; a new speed, resumePace() and the end of
// setUnseen count from the next reading.
void setSpeed(int doublings);
int speed();
// After the viewer's pause: the time paused does not count.
void resumePace();
// While set, the watched replay runs as fast as it can, undrawn and unheard:
// the part of a kept journal before its game.
void setUnseen(bool unseen);
// Whether setUnseen holds now (a watch puts it back as it was when it stops).
bool unseen();
// Whether the frame now beginning is drawn and its sounds heard: not while
// unseen, and not while a replay faster than recorded is more than a refresh
// behind its pace (only the frames shown are drawn). Always true without a
// watched replay.
bool showsFrame();

// The viewer's keys (InputScreen::Watching). The viewer is whoever started
// the innermost watch: the run (live and kept in its journal while it is
// recorded, its journal's while it is replayed) or, for a watch inside a
// watched run, that watched run (its journal's). With no watch, for
// --replay's own viewer: live and kept nowhere.
bool viewerKeyDown(int virtualKey);

} // namespace watch
