/*
 * Checks the limiter that holds a loop to a frame rate by refusing polls until the interval has
 * passed. mustWait compares the clock with the time of the last release and moves that stamp when
 * it lets a frame go; msUntilRelease tells the time left. The stamp is static and shared by the
 * limiters, so the fixture resets it together with the fake clock.
 */
#include "app/frame_limiter.h"
#include "tests/fake/fake_platform.h"

#include <gtest/gtest.h>

namespace {

class FrameLimiterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        FrameLimiter::lastReleaseTime = 0;
    }
};

TEST_F(FrameLimiterTest, IntervalIsTruncatedMilliseconds) {
    struct Case {
        int fps;
        std::uint32_t interval;
    };
    // 1000 / 60 is 16.67 and becomes 16; 1000 / 30 is 33.3 and becomes 33.
    for (const Case c : {Case{60, 16}, Case{500, 2}, Case{30, 33}, Case{1, 1000}}) {
        EXPECT_EQ(FrameLimiter(c.fps).interval(), c.interval) << c.fps << " fps";
    }
}

TEST_F(FrameLimiterTest, ReleasesOnlyAfterTheWholeInterval) {
    FrameLimiter limiter(60);
    const std::uint32_t t = 5000;
    fakePlatform::setTime(t);
    EXPECT_FALSE(limiter.mustWait()); // first release of the program
    EXPECT_EQ(FrameLimiter::lastReleaseTime, t);

    fakePlatform::setTime(t + 15);
    EXPECT_TRUE(limiter.mustWait());
    EXPECT_EQ(FrameLimiter::lastReleaseTime, t) << "a refused poll must not move the stamp";

    fakePlatform::setTime(t + 16);
    EXPECT_FALSE(limiter.mustWait());
    EXPECT_EQ(FrameLimiter::lastReleaseTime, t + 16);
}

// The stamp starts at 0, so a clock of 16 is exactly one interval later, and that is enough.
TEST_F(FrameLimiterTest, FirstPollAfterStartReleasesAtOnceWhenClockIsPastInterval) {
    FrameLimiter limiter(60);
    fakePlatform::setTime(16);
    EXPECT_FALSE(limiter.mustWait());
}

TEST_F(FrameLimiterTest, CountsAcrossTheWrapOfTheTickCount) {
    FrameLimiter limiter(60);
    FrameLimiter::lastReleaseTime = 4294967290u;
    fakePlatform::setTime(9); // 15 ms after the stamp, across the wrap
    EXPECT_TRUE(limiter.mustWait());
    fakePlatform::setTime(10); // 16 ms
    EXPECT_FALSE(limiter.mustWait());
    EXPECT_EQ(FrameLimiter::lastReleaseTime, 10u);
}

TEST_F(FrameLimiterTest, AllLimitersShareOneReleaseStamp) {
    FrameLimiter first(60);
    FrameLimiter second(60);
    fakePlatform::setTime(1000);
    EXPECT_FALSE(first.mustWait());
    fakePlatform::setTime(1010);
    EXPECT_TRUE(second.mustWait()) << "the other limiter's release counts for this one";
    fakePlatform::setTime(1016);
    EXPECT_FALSE(second.mustWait());
    // The second limiter moved the shared stamp to 1016, so no time has passed for the first one
    // either.
    EXPECT_TRUE(first.mustWait());
}

TEST_F(FrameLimiterTest, TellsHowLongUntilTheFrameMayEnd) {
    struct Case {
        std::uint32_t stamp;
        std::uint32_t now;
        std::uint32_t remaining;
    };
    const Case cases[] = {
        {1000, 1000, 16},                     // just released
        {1000, 1005, 11},    {1000, 1015, 1}, // one poll short
        {1000, 1016, 0},                      // mustWait would release now
        {1000, 1100, 0},                      // a slow frame owes nothing
        {4294967290u, 4, 6},                  // 10 ms across the wrap
    };
    FrameLimiter limiter(60);
    for (const Case& c : cases) {
        FrameLimiter::lastReleaseTime = c.stamp;
        fakePlatform::setTime(c.now);
        // Asked before mustWait, which may move the stamp. With stamp 1000 and clock 1016, asking
        // afterwards would measure from 1016 and give 16 instead of 0.
        EXPECT_EQ(limiter.msUntilRelease(), c.remaining)
            << "stamp " << c.stamp << ", now " << c.now;
        EXPECT_EQ(limiter.mustWait(), c.remaining > 0) << "stamp " << c.stamp << ", now " << c.now;
    }
}

} // namespace
