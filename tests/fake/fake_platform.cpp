// Fake platform back end linked into the tests in place of the X11 one.
#include "tests/fake/fake_platform.h"

#include "platform/keys/key_focus.h"
#include "platform/platform.h"
#include "platform/watch.h"

#include <bitset>

namespace {

constexpr int KEY_COUNT = 256;

// Function-local so that globals built before main can already use them.
struct FakeState {
    std::bitset<KEY_COUNT> keys;
    std::uint32_t ticks = 0;
    std::uint32_t slept = 0;
    std::function<void()> tickHook;
    std::function<void(int)> keyPollHook;
    std::vector<InputScreen> screens;
    int rumbles = 0;
};

FakeState& state() {
    static FakeState fake;
    return fake;
}

} // namespace

namespace fakePlatform {

void reset() {
    state() = FakeState{};
}

void setKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < KEY_COUNT) {
        state().keys[static_cast<std::size_t>(virtualKey)] = down;
    }
}

void releaseAllKeys() {
    state().keys.reset();
}

void setTime(std::uint32_t ticks) {
    state().ticks = ticks;
}

void advance(std::uint32_t milliseconds) {
    state().ticks += milliseconds;
}

std::uint32_t now() {
    return state().ticks;
}

void setTickHook(std::function<void()> hook) {
    state().tickHook = std::move(hook);
}

void setKeyPollHook(std::function<void(int virtualKey)> hook) {
    state().keyPollHook = std::move(hook);
}

std::uint32_t totalSleptMs() {
    return state().slept;
}

const std::vector<InputScreen>& screensTold() {
    return state().screens;
}

int rumbleCount() {
    return state().rumbles;
}

} // namespace fakePlatform

std::uint16_t GetAsyncKeyState(int virtualKey) {
    if (state().keyPollHook) {
        // A copy: the hook may replace itself.
        const std::function<void(int)> hook = state().keyPollHook;
        hook(virtualKey);
    }
    if (virtualKey < 0 || virtualKey >= KEY_COUNT) {
        return 0;
    }
    return state().keys[static_cast<std::size_t>(virtualKey)] ? KEY_DOWN_BIT : 0;
}

std::uint32_t GetTickCount() {
    if (state().tickHook) {
        // Copy first: the hook may replace itself.
        std::function<void()> hook = state().tickHook;
        hook();
    }
    return state().ticks;
}

void Sleep(std::uint32_t milliseconds) {
    state().slept += milliseconds;
    state().ticks += milliseconds;
}

// The fake key table belongs to no window: the window back end's notice changes nothing.
void keyFocus::setGameWindow(unsigned long /*xWindow*/) {}

// Repeated notices of the same screen (the menu tells its own at every update)
// are kept once.
void setInputScreen(InputScreen screen) {
    std::vector<InputScreen>& screens = state().screens;
    if (screens.empty() || screens.back() != screen) {
        screens.push_back(screen);
    }
}

void rumblePads() {
    ++state().rumbles;
}

void keyFocus::setGameDisplay(const char* /*displayName*/) {}

// The fake has no watched replay: the viewer's keys are the fake's keys, and
// every frame is shown.
namespace watch {

namespace {
int doublings = 0;
} // namespace

void setSpeed(int newDoublings) {
    doublings = newDoublings;
}

int speed() {
    return doublings;
}

void resumePace() {}

void setUnseen(bool) {}

bool unseen() {
    return false;
}

bool showsFrame() {
    return true;
}

bool viewerKeyDown(int virtualKey) {
    return isKeyDown(virtualKey);
}

} // namespace watch
