// The services of platform.h as the game links them: live answers, written into
// the journal while recording, or the journal's answers while replaying.
#include "platform/journal.h"
#include "platform/journal/journal_backend.h"
#include "platform/keys/live_input.h"
#include "platform/platform.h"
#include "platform/watch.h"

namespace {

// Watching a replay, each tick waits until as much real time has passed since
// the first one as had passed in the recorded run.
void keepRecordedPace(std::uint32_t answer) {
    static bool started = false;
    static std::uint32_t firstAnswer = 0;
    static std::uint32_t liveStart = 0;
    if (!started) {
        started = true;
        firstAnswer = answer;
        liveStart = liveTickCount();
        return;
    }
    constexpr std::uint32_t LONGEST_WAIT_MS = 50; // keeps Ctrl+C and the close button prompt
    const std::uint32_t due = answer - firstAnswer;
    for (std::uint32_t passed = liveTickCount() - liveStart; passed < due;
         passed = liveTickCount() - liveStart) {
        const std::uint32_t rest = due - passed;
        liveSleep(rest < LONGEST_WAIT_MS ? rest : LONGEST_WAIT_MS);
    }
}

} // namespace

std::uint16_t GetAsyncKeyState(int virtualKey) {
    if (journal::replaying()) {
        return journal::replayKey(virtualKey);
    }
    const std::uint16_t answer = liveKeyState(virtualKey);
    journal::recordKey(virtualKey, answer);
    return answer;
}

std::uint32_t GetTickCount() {
    if (journal::replaying()) {
        const std::uint32_t answer = journal::replayTick();
        if (!journal::verifying()) {
            keepRecordedPace(answer);
        }
        return answer;
    }
    const std::uint32_t answer = liveTickCount();
    journal::recordTick(answer);
    return answer;
}

void Sleep(std::uint32_t milliseconds) {
    if (journal::replaying()) {
        // The recorded ticks set the pace; a sleep changes nothing in the run.
        journal::replaySleep(milliseconds);
        return;
    }
    liveSleep(milliseconds);
    journal::recordSleep(milliseconds);
}

namespace watch {

namespace {
int doublings = 0;
bool unseen = false;
} // namespace

void setSpeed(int newDoublings) {
    doublings = newDoublings;
}

int speed() {
    return doublings;
}

void resumePace() {}

void setUnseen(bool on) {
    unseen = on;
}

bool showsFrame() {
    return !unseen;
}

bool viewerKeyDown(int virtualKey) {
    return (liveKeyState(virtualKey) & KEY_DOWN_BIT) != 0;
}

} // namespace watch
