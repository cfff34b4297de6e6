/*
 * Checks the simulated keys, clock and sleep that tests use in place of the real platform. Tests
 * script the state through fakePlatform and read it back through the platform calls. That state
 * outlives a test, so the fixture resets it before each one.
 */
#include "platform/platform.h"
#include "tests/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

class FakePlatformTest : public ::testing::Test {
  protected:
    void SetUp() override { fakePlatform::reset(); }
};

TEST_F(FakePlatformTest, KeysReadAsHeldUntilReleased) {
    EXPECT_FALSE(isKeyDown(VK_LEFT));
    fakePlatform::setKeyDown(VK_LEFT, true);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), KEY_DOWN_BIT);
    EXPECT_EQ(GetAsyncKeyState(VK_LEFT), KEY_DOWN_BIT) << "a held key stays down across polls";
    EXPECT_FALSE(isKeyDown(VK_RIGHT));
    fakePlatform::setKeyDown(VK_LEFT, false);
    EXPECT_FALSE(isKeyDown(VK_LEFT));
    // Codes outside the key range read as not held.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(100000), 0);
}

TEST_F(FakePlatformTest, ClockWrapsLikeTheRealTickCount) {
    fakePlatform::setTime(4294967290u);
    const std::uint32_t stamp = GetTickCount();
    // 4294967290 + 16 passes 2^32 and leaves 10; unsigned subtraction still gives 16 elapsed.
    fakePlatform::advance(16);
    EXPECT_EQ(GetTickCount(), 10u);
    EXPECT_EQ(elapsedSince(stamp), 16u);
}

TEST_F(FakePlatformTest, SleepMovesTheClockWithoutBlocking) {
    fakePlatform::setTime(100);
    Sleep(500);
    EXPECT_EQ(GetTickCount(), 600u);
    EXPECT_EQ(fakePlatform::totalSleptMs(), 500u);
}

TEST_F(FakePlatformTest, TickHookScriptsWhatABlockingLoopSees) {
    int reads = 0;
    // GetTickCount runs the hook, but now() and isKeyDown do not, hence exactly three reads to
    // reach 30.
    fakePlatform::setTickHook([&reads] {
        ++reads;
        fakePlatform::advance(10);
        if (fakePlatform::now() >= 30) {
            fakePlatform::setKeyDown(VK_SPACE, true);
        }
    });
    while (!isKeyDown(VK_SPACE)) {
        GetTickCount();
    }
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(fakePlatform::now(), 30u);
}

} // namespace
