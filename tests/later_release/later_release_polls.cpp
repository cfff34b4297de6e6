// The game as a later release that polls one more key would be: every screen
// polls LATER_KEY, which no journal of this release counts, on every frame.
// Linked into zorblax_later_release from the same objects as zorblax plus this
// file; GNU ld's --wrap sends every call of gameWindow::swapBuffers and
// gameWindow::waitForNextRefresh (each screen's frame ends in one of them, and
// their callers live in other objects) here first. At exit it says on standard
// error how many extra polls it made and how many found the key down, so that a
// test sees the wrap take.
#include "platform/platform.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int LATER_KEY = 0x87; // F24, say: none of GAME_KEYS

unsigned long polls = 0;
unsigned long foundDown = 0;

void sayPolls() {
    std::fprintf(stderr, "later release: %lu polls of key 0x87, %lu found it down\n", polls,
                 foundDown);
}

void pollLaterKey() {
    if (polls++ == 0) {
        std::atexit(sayPolls);
    }
    foundDown += isKeyDown(LATER_KEY) ? 1 : 0;
}

} // namespace

// The linker's names for the wrapped functions: gameWindow::swapBuffers(Pacing)
// and gameWindow::waitForNextRefresh(), mangled. A changed signature fails the
// link (the __real_ name is then undefined), never the wrap in silence.
extern "C" {
void __real__ZN10gameWindow11swapBuffersENS_6PacingE(gameWindow::Pacing pacedBy);
void __real__ZN10gameWindow18waitForNextRefreshEv();

void __wrap__ZN10gameWindow11swapBuffersENS_6PacingE(gameWindow::Pacing pacedBy) {
    pollLaterKey();
    __real__ZN10gameWindow11swapBuffersENS_6PacingE(pacedBy);
}

void __wrap__ZN10gameWindow18waitForNextRefreshEv() {
    pollLaterKey();
    __real__ZN10gameWindow18waitForNextRefreshEv();
}
}
