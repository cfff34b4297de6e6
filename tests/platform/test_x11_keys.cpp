// The real key back end answers from the X server's key map, so a key held
// through XTEST reads as down inside a loop that handles no window events.
#include "platform/platform.h"
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
        {"Return", VK_RETURN}, {"Alt_L", VK_MENU},  {"Alt_R", VK_MENU},
        {"Escape", VK_ESCAPE}, {"space", VK_SPACE}, {"Left", VK_LEFT},
        {"Up", VK_UP},         {"Right", VK_RIGHT}, {"Down", VK_DOWN},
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

TEST(MonotonicClockTest, TickCountGrowsWithRealTimeAndSleepWaits) {
    const std::uint32_t before = GetTickCount();
    Sleep(50);
    const std::uint32_t slept = GetTickCount() - before;
    EXPECT_GE(slept, 50u);
    EXPECT_LT(slept, 10000u);
}

} // namespace
