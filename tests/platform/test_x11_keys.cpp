// The real key back end answers from the X server's key map, so a key held
// through XTEST reads as down inside a loop that handles no window events.
#include "platform/keys/key_focus.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr int KEY_TIMEOUT_MS = 5000;

class X11KeysTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new XvfbServer(640, 480);
        ASSERT_TRUE(server->running());
        // The back end opens its own connection to $DISPLAY on first use.
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static XvfbServer* server;
};

XvfbServer* X11KeysTest::server = nullptr;

TEST_F(X11KeysTest, HeldKeysReadAsDownAndReleasedAsUp) {
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    struct Case {
        const char* keyName;
        int virtualKey;
    };
    const Case cases[] = {
        {"Return", VK_RETURN}, {"Alt_L", VK_MENU}, {"Alt_R", VK_MENU},  {"Escape", VK_ESCAPE},
        {"space", VK_SPACE},   {"Left", VK_LEFT},  {"Up", VK_UP},       {"Right", VK_RIGHT},
        {"Down", VK_DOWN},     {"p", VK_PAUSE},    {"Pause", VK_PAUSE}, {"m", VK_M},
        {"F11", VK_F11},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(isKeyDown(c.virtualKey)) << c.keyName;
        x.press(c.keyName);
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.virtualKey); }, KEY_TIMEOUT_MS))
            << c.keyName << " held";
        x.release(c.keyName);
        EXPECT_TRUE(waitUntil([&] { return !isKeyDown(c.virtualKey); }, KEY_TIMEOUT_MS))
            << c.keyName << " released";
    }
}

TEST_F(X11KeysTest, OtherKeysDoNotCount) {
    XSession x(server->display());
    x.press("a");
    EXPECT_TRUE(waitUntil([&] { return x.isHeld("a"); }, KEY_TIMEOUT_MS));
    for (int key : {VK_RETURN, VK_MENU, VK_ESCAPE, VK_SPACE, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
        EXPECT_FALSE(isKeyDown(key)) << key;
    }
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    x.release("a");
}

// Once the game's window is named, keys count only while a key typed would
// reach it: it has the focus, or the focus follows the pointer (or sits on a
// frame around it) and the pointer is inside it.
TEST_F(X11KeysTest, KeysCountOnlyWhereTheyWouldReachTheGameWindow) {
    XSession x(server->display());
    ASSERT_TRUE(x.connected());

    // A frame at the top left holding the game's window, another program's
    // window beside it, and the bare root below both.
    const unsigned long frame = x.openWindow(0, 0, 300, 300);
    const unsigned long game = x.openWindow(20, 40, 200, 200, frame);
    const unsigned long other = x.openWindow(320, 0, 300, 300);
    keyFocus::setGameWindow(game);
    x.press("Down");

    struct Case {
        const char* where;
        std::function<void()> arrange;
        bool counts;
    };
    const Case cases[] = {
        {"game focused", [&] { x.focus(game); }, true},
        {"other window focused", [&] { x.focus(other); }, false},
        {"no window focused (None)", [&] { x.focus(0); }, false},
        {"focus follows pointer, pointer in the game",
         [&] {
             x.focusFollowsPointer();
             x.movePointer(100, 100);
         },
         true},
        {"focus follows pointer, pointer in the other window", [&] { x.movePointer(400, 100); },
         false},
        {"focus follows pointer, pointer on the root", [&] { x.movePointer(400, 400); }, false},
        {"frame focused, pointer in the game",
         [&] {
             x.focus(frame);
             x.movePointer(100, 100);
         },
         true},
        {"frame focused, pointer on the frame's border", [&] { x.movePointer(5, 5); }, false},
        {"game focused again, pointer anywhere",
         [&] {
             x.focus(game);
             x.movePointer(400, 400);
         },
         true},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_DOWN) == c.counts; }, KEY_TIMEOUT_MS))
            << c.where;
    }
    x.release("Down");
    keyFocus::setGameWindow(0);
}

// Leaving the game's window reads as a key held, while the settings let it
// pause a game: the focus elsewhere, the window unmapped (what iconifying it
// comes to) or marked hidden by a window manager.
TEST_F(X11KeysTest, TheWindowLeftReadsAsDownWhileTheGameWindowCannotBePlayedIn) {
    // The settings' back end reads, and here saves, in a folder of this process's own.
    TempDirectory config("window-left");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_NE(display, nullptr);
    const unsigned long game = x.openWindow(0, 0, 200, 200);
    const unsigned long other = x.openWindow(320, 0, 200, 200);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    EXPECT_FALSE(isKeyDown(VK_WINDOW_LEFT)) << "no game window named yet";
    keyFocus::setGameWindow(game);

    struct Case {
        const char* where;
        std::function<void()> arrange;
        bool left;
    };
    const Case cases[] = {
        {"game focused", [&] { x.focus(game); }, false},
        {"other window focused", [&] { x.focus(other); }, true},
        {"game focused again", [&] { x.focus(game); }, false},
        {"game unmapped",
         [&] {
             XUnmapWindow(display, game);
             XSync(display, False);
         },
         true},
        {"game mapped and focused",
         [&] {
             XMapRaised(display, game);
             XSync(display, False);
             x.focus(game);
         },
         false},
        {"game marked hidden",
         [&] {
             XChangeProperty(display, game, state, XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(&hidden), 1);
             XSync(display, False);
         },
         true},
        {"mark taken away",
         [&] {
             XDeleteProperty(display, game, state);
             XSync(display, False);
         },
         false},
        {"other window focused, leaving not pausing",
         [&] {
             settings::Settings off = settings::current();
             off.pauseWhenLeft = false;
             settings::change(off);
             x.focus(other);
         },
         false},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_WINDOW_LEFT) == c.left; }, KEY_TIMEOUT_MS))
            << c.where;
    }
    keyFocus::setGameWindow(0);
    XCloseDisplay(display);
}

// The window back end names the display its window is on; keys then come from
// there, not from $DISPLAY, which may name another server or none.
TEST_F(X11KeysTest, KeysComeFromTheDisplayTheGameWindowIsOn) {
    XvfbServer windowServer(640, 480);
    ASSERT_TRUE(windowServer.running());
    XSession onWindowServer(windowServer.display());
    XSession onDisplayVariable(server->display());
    keyFocus::setGameDisplay(windowServer.display().c_str());

    onDisplayVariable.press("Up");
    EXPECT_TRUE(waitUntil([&] { return onDisplayVariable.isHeld("Up"); }, KEY_TIMEOUT_MS));
    EXPECT_FALSE(isKeyDown(VK_UP)) << "a key on $DISPLAY's server";
    onWindowServer.press("Down");
    EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_DOWN); }, KEY_TIMEOUT_MS))
        << "a key on the window's server";
    onWindowServer.release("Down");
    onDisplayVariable.release("Up");

    // Named back to $DISPLAY's server, the keys follow.
    keyFocus::setGameDisplay(nullptr);
    onDisplayVariable.press("Left");
    EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_LEFT); }, KEY_TIMEOUT_MS));
    onDisplayVariable.release("Left");
}

TEST(MonotonicClockTest, TickCountGrowsWithRealTimeAndSleepWaits) {
    const std::uint32_t before = GetTickCount();
    Sleep(50);
    const std::uint32_t slept = GetTickCount() - before;
    EXPECT_GE(slept, 50u);
    EXPECT_LT(slept, 10000u);
}

} // namespace
