// The services of platform.h as the game links them: live answers, written into
// the journal while recording, or the journal's answers while replaying or
// watching (platform/journal/journal.cpp decides which); and the live side of
// watch.h: the viewer's keys on their own screen, and the pace's settings.
#include "platform/journal/journal_backend.h"
#include "platform/journal/journal_pace.h"
#include "platform/keys/live_controls.h"
#include "platform/keys/live_input.h"
#include "platform/platform.h"
#include "platform/watch.h"

namespace {

const journal::LiveServices LIVE{liveKeyState, liveTickCount, liveSleep};

} // namespace

namespace {

// The viewer's keys answer as the watching screen has them, whatever screen
// the watched run is on.
std::uint16_t liveViewerKeyState(int virtualKey) {
    const InputScreen screen = currentInputScreen();
    setInputScreen(InputScreen::Watching);
    const std::uint16_t answer = liveKeyState(virtualKey);
    setInputScreen(screen);
    return answer;
}

} // namespace

std::uint16_t GetAsyncKeyState(int virtualKey) {
    return journal::serveKey(virtualKey, LIVE);
}

std::uint32_t GetTickCount() {
    return journal::serveTick(LIVE);
}

void Sleep(std::uint32_t milliseconds) {
    journal::serveSleep(milliseconds, LIVE);
}

namespace watch {

void setSpeed(int doublings) {
    journal::replayPace().setDoublings(doublings);
}

int speed() {
    return journal::replayPace().doublings();
}

void resumePace() {
    journal::replayPace().reanchor();
}

void setUnseen(bool unseen) {
    journal::replayPace().setUnseen(unseen);
}

bool unseen() {
    return journal::replayPace().unseen();
}

bool showsFrame() {
    return journal::replayPace().showsFrame(active());
}

bool viewerKeyDown(int virtualKey) {
    return (journal::serveViewerKey(virtualKey, liveViewerKeyState) & KEY_DOWN_BIT) != 0;
}

} // namespace watch
