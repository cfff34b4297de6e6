// The real key back end answers from the X server's key map, so a key held
// through XTEST reads as down inside a loop that handles no window events.
#include "platform/input_screen.h"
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

// The high-score table's keys answer to the player's up, down and confirm
// keys there only; a watched game's to its own, wherever the player's keys for
// other screens are.
TEST_F(X11KeysTest, TheTableAndAWatchAnswerToTheirKeysOnTheirScreensOnly) {
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    constexpr int TABLE_KEYS[] = {VK_TABLE_UP, VK_TABLE_DOWN, VK_TABLE_WATCH};
    struct Case {
        InputScreen screen;
        const char* keyName;
        int virtualKey; // the one of TABLE_KEYS that reads as down, or none of them
    };
    const Case cases[] = {
        {InputScreen::ScoreScreen, "Up", VK_TABLE_UP},
        {InputScreen::ScoreScreen, "Down", VK_TABLE_DOWN},
        {InputScreen::ScoreScreen, "Return", VK_TABLE_WATCH},
        {InputScreen::ScoreScreen, "KP_Enter", VK_TABLE_WATCH},
        {InputScreen::ScoreScreen, "space", VK_SPACE},
        {InputScreen::Menu, "Up", VK_UP},
        {InputScreen::Menu, "Return", VK_RETURN},
        {InputScreen::NameEntry, "Down", VK_DOWN},
        {InputScreen::Pause, "Up", VK_UP},
        {InputScreen::Watching, "Up", 0},
        {InputScreen::Watching, "Return", 0},
        {InputScreen::Watching, "p", VK_PAUSE},
        {InputScreen::Watching, "Pause", VK_PAUSE},
        {InputScreen::Watching, "space", VK_SPACE},
        {InputScreen::Watching, "Left", VK_LEFT},
        {InputScreen::Watching, "Right", VK_RIGHT},
        {InputScreen::Watching, "Escape", VK_ESCAPE},
        {InputScreen::Watching, "m", VK_M},
        {InputScreen::Watching, "F11", VK_F11},
    };
    for (const Case& c : cases) {
        setInputScreen(c.screen);
        x.press(c.keyName);
        const std::string where =
            std::string(c.keyName) + " on screen " + std::to_string(static_cast<int>(c.screen));
        ASSERT_TRUE(waitUntil([&] { return x.isHeld(c.keyName); }, KEY_TIMEOUT_MS)) << where;
        if (c.virtualKey != 0) {
            EXPECT_TRUE(waitUntil([&] { return isKeyDown(c.virtualKey); }, KEY_TIMEOUT_MS))
                << where;
        }
        for (int tableKey : TABLE_KEYS) {
            EXPECT_EQ(isKeyDown(tableKey), tableKey == c.virtualKey) << where << ", " << tableKey;
        }
        x.release(c.keyName);
        EXPECT_TRUE(waitUntil([&] { return c.virtualKey == 0 || !isKeyDown(c.virtualKey); },
                              KEY_TIMEOUT_MS))
            << where << " released";
    }
    setInputScreen(InputScreen::Menu);
}

// Any key of the keyboard is any input, on every screen, once the game has
// seen it up: a key already down at the first look (as a key held for ever
// by some X servers or a forgotten XTEST client is) counts only once pressed
// again.
TEST_F(X11KeysTest, AnyKeyPressedIsAnyInputButNotOneHeldSinceTheFirstLook) {
    XvfbServer fresh(640, 480);
    ASSERT_TRUE(fresh.running());
    XSession x(fresh.display());
    ASSERT_TRUE(x.connected());
    x.press("Shift_L");
    x.press("a");
    ASSERT_TRUE(waitUntil([&] { return x.isHeld("Shift_L") && x.isHeld("a"); }, KEY_TIMEOUT_MS));
    keyFocus::setGameDisplay(fresh.display().c_str());
    ASSERT_FALSE(isKeyDown(VK_ANY_INPUT)) << "keys held before the first look";
    x.release("a");
    ASSERT_TRUE(waitUntil([&] { return !x.isHeld("a"); }, KEY_TIMEOUT_MS));
    ASSERT_FALSE(isKeyDown(VK_ANY_INPUT)) << "Shift_L, still held since the first look";
    x.press("a");
    EXPECT_TRUE(waitUntil([] { return isKeyDown(VK_ANY_INPUT); }, KEY_TIMEOUT_MS))
        << "a, let go and pressed again";
    x.release("a");
    EXPECT_TRUE(waitUntil([] { return !isKeyDown(VK_ANY_INPUT); }, KEY_TIMEOUT_MS));

    // Keys no screen uses count too, on every screen.
    const char* keyNames[] = {"b", "F1", "Control_R", "Return", "KP_5"};
    for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
        setInputScreen(static_cast<InputScreen>(screen));
        for (const char* keyName : keyNames) {
            x.press(keyName);
            EXPECT_TRUE(waitUntil([] { return isKeyDown(VK_ANY_INPUT); }, KEY_TIMEOUT_MS))
                << keyName << " on screen " << screen;
            x.release(keyName);
            EXPECT_TRUE(waitUntil([] { return !isKeyDown(VK_ANY_INPUT); }, KEY_TIMEOUT_MS))
                << keyName << " released on screen " << screen;
        }
    }
    setInputScreen(InputScreen::Menu);

    // Let go at last and pressed again, the first look's other key counts as well.
    x.release("Shift_L");
    ASSERT_TRUE(waitUntil([&] { return !x.isHeld("Shift_L"); }, KEY_TIMEOUT_MS));
    EXPECT_FALSE(isKeyDown(VK_ANY_INPUT));
    x.press("Shift_L");
    EXPECT_TRUE(waitUntil([] { return isKeyDown(VK_ANY_INPUT); }, KEY_TIMEOUT_MS));
    x.release("Shift_L");
    keyFocus::setGameDisplay(nullptr);
}

TEST_F(X11KeysTest, AnyInputCountsOnlyWhereAKeyWouldReachTheGameWindow) {
    XSession x(server->display());
    ASSERT_TRUE(x.connected());
    const unsigned long game = x.openWindow(0, 0, 200, 200);
    const unsigned long other = x.openWindow(320, 0, 200, 200);
    keyFocus::setGameWindow(game);
    x.focus(game);
    EXPECT_FALSE(isKeyDown(VK_ANY_INPUT)) << "nothing held";
    x.press("z");
    for (const bool toGame : {true, false, true, false}) {
        x.focus(toGame ? game : other);
        EXPECT_TRUE(waitUntil([&] { return isKeyDown(VK_ANY_INPUT) == toGame; }, KEY_TIMEOUT_MS))
            << (toGame ? "the game's window" : "another window") << " has the focus";
    }
    x.release("z");
    keyFocus::setGameWindow(0);
}

// The demo's key follows the setting, on every screen, with no key held.
TEST_F(X11KeysTest, TheDemoKeyReadsAsDownWhileTheSettingsAllowADemo) {
    TempDirectory config("demo-setting");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    for (const bool demo : {true, false, true}) {
        settings::Settings changed = settings::current();
        changed.demo = demo;
        settings::change(changed);
        for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
            setInputScreen(static_cast<InputScreen>(screen));
            EXPECT_EQ(isKeyDown(VK_DEMO), demo) << "demo " << demo << " on screen " << screen;
        }
    }
    setInputScreen(InputScreen::Menu);
}

TEST(MonotonicClockTest, TickCountGrowsWithRealTimeAndSleepWaits) {
    const std::uint32_t before = GetTickCount();
    Sleep(50);
    const std::uint32_t slept = GetTickCount() - before;
    EXPECT_GE(slept, 50u);
    EXPECT_LT(slept, 10000u);
}

} // namespace
