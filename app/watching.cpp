#include "app/watching.h"

#include "app/data_files.h"
#include "app/run_state.h"
#include "app/shell.h"
#include "frontend/app_state.h"
#include "frontend/high_scores.h"
#include "frontend/kept_journals.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "game/desktop_keys.h"
#include "platform/journal.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "platform/watch.h"
#include "platform/window.h"
#include "render/watch_line.h"
#include "sound/sound.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

bool viewerKeyDown(int virtualKey) {
    return watch::viewerKeyDown(virtualKey);
}

// The viewer's side of a watched replay: its keys, its line, its pause.
struct Viewer {
    WatchRequest request;
    std::int32_t score = 0;
    bool ownReplay = false; // --replay FILE's viewer, not a watch inside the run
    bool keysUsed = false;  // --replay's line shows only once its keys are used
    bool paused = false;
    int framesSincePoll = 0;
    // Where the watched run is: its games started, and the one shown (the last).
    int gamesStarted = 0;
    int shownGame = 0;
    WatchResult::End end = WatchResult::End::Finished;
    KeyPress pauseKey{VK_PAUSE, viewerKeyDown};
    KeyPress spaceKey{VK_SPACE, viewerKeyDown};
    KeyPress fasterKey{VK_RIGHT, viewerKeyDown};
    KeyPress slowerKey{VK_LEFT, viewerKeyDown};
};

// The innermost viewer; a watched run that watches nests its own inside.
Viewer* current = nullptr;

std::string speedText(int doublings) {
    if (doublings < 0) {
        return "speed half";
    }
    return "speed " + std::to_string(1 << doublings) + "x";
}

std::string lineText(const Viewer& viewer) {
    std::string text = viewer.request.demo ? "demo " : "";
    if (viewer.ownReplay) {
        text += "replay";
    } else {
        if (!viewer.request.whose.empty()) {
            text += viewer.request.whose + " ";
        }
        text += std::to_string(viewer.score);
    }
    return text + "  " + (viewer.paused ? std::string("paused") : speedText(watch::speed()));
}

// Stands over every frame shown while watching.
// --replay's frames draw it empty until the viewer's keys are used: they look
// as they always have, and a pause has the frame's own pixels to write over.
void drawLine() {
    if (current == nullptr || !watch::showsFrame()) {
        return;
    }
    const bool hidden = current->ownReplay && !current->keysUsed;
    drawWatchLine(hidden ? "" : lineText(*current).c_str());
}

// A name as the table shows it, without the blanks that fill its field.
std::string shownName(const HighScoreEntry& entry) {
    std::string name = nameOf(entry);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

[[noreturn]] void endWatch(WatchResult::End end) {
    current->end = end;
    throw watch::Ended{};
}

// The viewer's keys, every poll in the same order whatever the answers. The
// order and the set are part of every journal that watched (a committed one
// among them): a new viewer key must come as the table's keys did, as a new
// virtual key that such a journal answers up. Returns whether a pause key was pressed.
bool takeViewerKeys(Viewer& viewer) {
    if (viewer.request.demo && watch::viewerKeyDown(VK_ANY_INPUT)) {
        endWatch(WatchResult::End::KeyPressed);
    }
    const bool pausePressed = viewer.pauseKey.pressed();
    const bool spacePressed = viewer.spaceKey.pressed();
    const bool faster = viewer.fasterKey.pressed();
    const bool slower = viewer.slowerKey.pressed();
    if (watch::viewerKeyDown(VK_ESCAPE)) {
        if (viewer.ownReplay) {
            std::exit(journal::endOfWatchedReplay());
        }
        endWatch(WatchResult::End::Stopped);
    }
    if (faster || slower) {
        viewer.keysUsed = true;
        const int doublings = watch::speed() + (faster ? 1 : 0) - (slower ? 1 : 0);
        watch::setSpeed(std::clamp(doublings, watch::SLOWEST_DOUBLINGS, watch::FASTEST_DOUBLINGS));
    }
    return pausePressed || spacePressed;
}

// The viewer's pause: the picture shown stands, the line says so, and time
// stands still for the watched run until a pause key is pressed again.
void pauseWatch(Viewer& viewer) {
    viewer.paused = true;
    viewer.keysUsed = true;
    const bool shown = gameWindow::isOpen();
    if (shown) {
        drawWatchLineOnShownPicture(lineText(viewer).c_str());
    }
    while (!takeViewerKeys(viewer)) {
        if (shown) {
            gameWindow::waitForNextRefresh();
        }
    }
    viewer.paused = false;
    watch::resumePace();
}

// The unseen part runs thousands of frames a second; a poll of the viewer's
// keys asks the X server, so that part polls them only every so many frames.
constexpr int UNSEEN_FRAMES_PER_POLL = 256;

// Once per frame of the watched run, drawn or not. A fast watch polls the
// viewer's keys once per frame of the recorded pace, not once per frame run.
void viewerFrame() {
    if (current == nullptr) {
        return;
    }
    Viewer& viewer = *current;
    const int stride = watch::unseen() ? UNSEEN_FRAMES_PER_POLL : 1 << std::max(0, watch::speed());
    if (++viewer.framesSincePoll < stride) {
        return;
    }
    viewer.framesSincePoll = 0;
    if (takeViewerKeys(viewer)) {
        pauseWatch(viewer);
    }
}

void setViewerHooks() {
    onEachFrame(viewerFrame);
    if (gameWindow::isOpen()) {
        gameWindow::onEachFrameDrawn(drawLine);
    }
}

} // namespace

WatchResult watchGame(const WatchRequest& request) {
    const watch::Opening opening = watch::start(request.path);
    if (!opening.ok) {
        return {WatchResult::End::CannotPlay, "this game " + opening.problem};
    }
    Viewer viewer;
    viewer.request = request;
    viewer.score = opening.scores.empty() ? 0 : opening.scores.back();
    viewer.shownGame = std::max(1, static_cast<int>(opening.scores.size()));
    Viewer* const outer = current;
    current = &viewer;
    setViewerHooks();

    const RunState before = RunState::saved();
    RunState::startFresh();
    watch::setSpeed(request.doublings);
    // Unseen up to its last game's first frame.
    watch::setUnseen(true);
    WatchResult result;
    try {
        // What a process does before its first frame, as far as it steers the run.
        highScores.loadOrCreate();
        for (;;) {
            display();
        }
    } catch (const watch::Ended& ended) {
        result.end = ended.differs ? WatchResult::End::CannotPlay : viewer.end;
        if (ended.differs) {
            result.problem = "this game cannot be played: " + ended.why;
        }
    }
    // Put back while the watch still answers, so that nothing is saved.
    before.restore();
    // Stopping puts back the speed and the unseen part of the watch around it.
    watch::stop();
    resumeMusic();
    applySoundSettings();
    current = outer;
    return result;
}

void watchOwnReplay() {
    static Viewer viewer;
    viewer.ownReplay = true;
    current = &viewer;
    setViewerHooks();
}

void watchedGameStarts() {
    if (current == nullptr || current->ownReplay) {
        return;
    }
    ++current->gamesStarted;
    if (current->gamesStarted == current->shownGame) {
        watch::setUnseen(false);
    }
}

void watchedGameOver() {
    if (current != nullptr && !current->ownReplay && current->gamesStarted >= current->shownGame) {
        endWatch(WatchResult::End::Finished);
    }
}

void watchTableEntry(int entry) {
    const HighScoreEntry& chosen = highScores.entry(entry);
    WatchRequest request;
    request.path = keptJournalPath(chosen);
    request.whose = shownName(chosen);
    const WatchResult result = watchGame(request);
    sayOnTable(result.end == WatchResult::End::CannotPlay ? result.problem : "");
}

void playDemo() {
    WatchResult result{WatchResult::End::CannotPlay, ""};
    for (int i = 0; i < HIGH_SCORE_COUNT && result.end == WatchResult::End::CannotPlay; ++i) {
        const HighScoreEntry& entry = highScores.entry(i);
        const std::string path = keptJournalPath(entry);
        if (watch::fileFound(path)) {
            result = watchGame({path, shownName(entry), true, 0});
        }
    }
    if (result.end == WatchResult::End::CannotPlay) {
        result = watchGame({DEMO_JOURNAL_FILE, "", true, 0});
    }
    if (result.end == WatchResult::End::KeyPressed) {
        mainMenu.ignoreKeysUntilReleased();
    }
}
