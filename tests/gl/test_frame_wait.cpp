// The display pass's frame wait, run for real against the fake clock.
#include "app/frame_limiter.h"
#include "app/shell.h"
#include "frontend/app_state.h"
#include "tests/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t LAST_RELEASE = 1000;

class FrameWaitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        savedState = appState;
        // A pass that draws nothing and only ends the frame.
        appState = STATE_NONE;
        FrameLimiter::lastReleaseTime = LAST_RELEASE;
    }
    void TearDown() override {
        fakePlatform::setTickHook(nullptr);
        appState = savedState;
    }

    // The clock as every tick-count read during one display pass saw it.
    std::vector<std::uint32_t> clockSeenByOnePass() {
        std::vector<std::uint32_t> seen;
        fakePlatform::setTickHook([&seen] { seen.push_back(fakePlatform::now()); });
        display();
        fakePlatform::setTickHook(nullptr);
        return seen;
    }

    AppState savedState = STATE_MENU;
};

// Each time the clock moved between two reads, the wait slept and woke once.
int wakeUps(const std::vector<std::uint32_t>& seen) {
    int count = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        count += seen[i] != seen[i - 1] ? 1 : 0;
    }
    return count;
}

TEST_F(FrameWaitTest, SleepsThroughTheIntervalAndEndsTheFrameOnTime) {
    struct Case {
        std::uint32_t passEndsAt; // when the drawing is done and the wait begins
        int wakeUps;
    };
    const std::uint32_t deadline = LAST_RELEASE + frameLimiter.interval();
    for (const Case c : {Case{LAST_RELEASE, 1}, Case{LAST_RELEASE + 9, 1}, Case{deadline - 1, 1},
                         Case{deadline, 0}, Case{deadline + 40, 0}}) {
        FrameLimiter::lastReleaseTime = LAST_RELEASE;
        fakePlatform::setTime(c.passEndsAt);
        const std::uint32_t sleptBefore = fakePlatform::totalSleptMs();
        const std::vector<std::uint32_t> seen = clockSeenByOnePass();

        const std::uint32_t released = c.passEndsAt < deadline ? deadline : c.passEndsAt;
        EXPECT_EQ(FrameLimiter::lastReleaseTime, released) << "pass ending at " << c.passEndsAt;
        EXPECT_EQ(fakePlatform::now(), released) << "pass ending at " << c.passEndsAt;
        EXPECT_EQ(fakePlatform::totalSleptMs() - sleptBefore, released - c.passEndsAt);
        EXPECT_EQ(wakeUps(seen), c.wakeUps)
            << "pass ending at " << c.passEndsAt << ": the wait should not poll every millisecond";
    }
}

} // namespace
