// Pausing a game with the fake clock and keys: the pause screen's keys and
// settings lines, the count back into play, a game that takes up exactly where
// it stopped, and the keys that answer on every screen.
#include "game/brick.h"
#include "game/desktop_keys.h"
#include "game/game.h"
#include "game/pause_screen.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/fake_sound_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t START_TIME = 200000;

// Records what the pause asks of its view.
class SpyView : public GameView {
  public:
    struct PausedFrame {
        PauseInfo info;
        bool changed;
    };
    void drawFrame(const int*, int, int, int, int) override { ++playFrames; }
    void nextStyle() override {}
    void pausedFrame(const int*, int, int, int score, const PauseInfo& info,
                     bool changed) override {
        pausedScore = score;
        paused.push_back({info, changed});
        if (onPausedFrame) {
            onPausedFrame(paused.size());
        }
    }
    void countdownFrame(const int*, int, int, int, int, int count) override {
        counts.push_back({fakePlatform::now(), count});
    }

    int playFrames = 0;
    int pausedScore = -1;
    std::vector<PausedFrame> paused;
    std::vector<std::pair<std::uint32_t, int>> counts; // clock, count shown
    // Called after each paused frame with how many there have been.
    std::function<void(std::size_t)> onPausedFrame;
};

class PauseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        fakePlatform::setTime(START_TIME);
        settings::change(settings::Settings{});
        fakeSound::clearPlays();
        lastPauseKeyTime = 0;
    }
    void TearDown() override {
        fakePlatform::setTickHook(nullptr);
        fakePlatform::setKeyPollHook(nullptr);
        fakePlatform::releaseAllKeys();
        settings::change(settings::Settings{});
        // The pause key's state is kept between frames: leave it seen up.
        pauseAsked();
        handleDesktopKeys();
    }

    // Runs a pause whose paused frames are scripted: `keysAt(frame)` gives the
    // keys down from that paused frame on; the clock runs 20 ms per reading in
    // the count.
    PauseEnd pauseWith(const std::map<std::size_t, std::vector<int>>& keysAt,
                       std::uint32_t& stoodStill) {
        view.onPausedFrame = [&keysAt](std::size_t frame) {
            const auto found = keysAt.find(frame);
            if (found == keysAt.end()) {
                return;
            }
            fakePlatform::releaseAllKeys();
            for (const int key : found->second) {
                fakePlatform::setKeyDown(key, true);
            }
            fakePlatform::advance(KEY_GUARD_MS); // each scripted press clears the guard
        };
        fakePlatform::setTickHook([] { fakePlatform::advance(20); });
        const int grid[1] = {};
        return runPause(view, StillBoard{grid, 1, 1, 1234, 0}, stoodStill);
    }

    SpyView view;
};

TEST_F(PauseTest, TheKeyThatPausedMustBeLetGoBeforeItResumesThenTheCountRunsThreeTwoOne) {
    fakePlatform::setKeyDown(VK_PAUSE, true); // held from the press that paused
    ASSERT_TRUE(pauseAsked());
    std::uint32_t stoodStill = 0;
    const std::uint32_t before = fakePlatform::now();
    const PauseEnd end = pauseWith({{5, {}}, {9, {VK_PAUSE}}}, stoodStill);
    EXPECT_EQ(end, PauseEnd::Resumed);
    EXPECT_EQ(view.paused.size(), 9u) << "held, the key does not resume; pressed again, it does";
    EXPECT_EQ(view.pausedScore, 1234);
    ASSERT_FALSE(view.paused.empty());
    EXPECT_TRUE(view.paused.front().changed) << "the first paused frame draws";
    for (std::size_t i = 1; i < view.paused.size(); ++i) {
        EXPECT_FALSE(view.paused[i].changed) << "nothing changed at frame " << i;
    }
    ASSERT_FALSE(view.counts.empty());
    const std::uint32_t countStart = view.counts.front().first;
    for (const auto& [at, count] : view.counts) {
        EXPECT_EQ(count, COUNT_FROM - static_cast<int>((at - countStart) / COUNT_STEP_MS));
        EXPECT_LT(at - countStart, COUNT_FROM * COUNT_STEP_MS);
    }
    EXPECT_EQ(view.counts.front().second, 3);
    EXPECT_EQ(view.counts.back().second, 1);
    // Up to the last reading of the count.
    EXPECT_LE(fakePlatform::now() - before - stoodStill, 20u);
    EXPECT_GE(stoodStill, COUNT_FROM * COUNT_STEP_MS);
    EXPECT_EQ(fakePlatform::screensTold().front(), InputScreen::Pause);
    EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::Game);
}

TEST_F(PauseTest, EscapeEndsTheGameWithoutACount) {
    std::uint32_t stoodStill = 0;
    EXPECT_EQ(pauseWith({{3, {VK_ESCAPE}}}, stoodStill), PauseEnd::GameEnded);
    EXPECT_TRUE(view.counts.empty());
    EXPECT_EQ(view.paused.size(), 3u);
}

TEST_F(PauseTest, ArrowsChooseALineAndChangeItWithinItsBoundsSavingEachChange) {
    settings::Settings start;
    start.musicVolume = 1;
    start.effectsVolume = 9;
    settings::change(start);
    std::uint32_t stoodStill = 0;
    // Left twice on the music line (1 -> 0, then stays 0); Down; Right twice
    // on the effects (9 -> 10, stays); Down; Left (pause when left: off); Down
    // wraps to the music line; Up wraps back to the last line.
    const std::map<std::size_t, std::vector<int>> keys = {
        {1, {VK_LEFT}},  {2, {VK_LEFT}}, {3, {VK_DOWN}},  {4, {VK_RIGHT}},
        {5, {VK_RIGHT}}, {6, {VK_DOWN}}, {7, {VK_LEFT}},  {8, {VK_DOWN}},
        {9, {VK_UP}},    {10, {}},       {11, {VK_PAUSE}}};
    ASSERT_EQ(pauseWith(keys, stoodStill), PauseEnd::Resumed);
    const settings::Settings& now = settings::current();
    EXPECT_EQ(now.musicVolume, 0);
    EXPECT_EQ(now.effectsVolume, settings::MAX_LEVEL);
    EXPECT_FALSE(now.pauseWhenLeft);
    ASSERT_GE(view.paused.size(), 11u);
    using Line = PauseLine;
    // The line chosen as each paused frame shows it: frame n shows what the
    // keys set down after frame n - 1 did.
    const Line chosen[] = {Line::MusicVolume,   Line::MusicVolume,   Line::MusicVolume,
                           Line::EffectsVolume, Line::EffectsVolume, Line::EffectsVolume,
                           Line::PauseWhenLeft, Line::PauseWhenLeft, Line::MusicVolume,
                           Line::PauseWhenLeft, Line::PauseWhenLeft};
    for (std::size_t frame = 0; frame < std::size(chosen); ++frame) {
        EXPECT_EQ(view.paused[frame].info.chosen, chosen[frame]) << "frame " << frame;
    }
    EXPECT_EQ(view.paused[2].info.musicVolume, 0);
    EXPECT_TRUE(view.paused[1].changed);
    EXPECT_EQ(view.paused.back().info.effectsVolume, settings::MAX_LEVEL);
    EXPECT_EQ(fakeSound::playCount("brickRotate.wav"), 1)
        << "one effect at its new level; none for a change the bound refused";
}

TEST_F(PauseTest, AHeldArrowRepeatsOncePerGuard) {
    std::uint32_t stoodStill = 0;
    view.onPausedFrame = [](std::size_t frame) {
        fakePlatform::setKeyDown(VK_LEFT, frame < 40);
        fakePlatform::setKeyDown(VK_PAUSE, frame == 45);
        fakePlatform::advance(KEY_GUARD_MS / 4); // about four frames a guard
    };
    fakePlatform::setTickHook([] { fakePlatform::advance(20); });
    const int grid[1] = {};
    ASSERT_EQ(runPause(view, StillBoard{grid, 1, 1, 0, 0}, stoodStill), PauseEnd::Resumed);
    EXPECT_EQ(settings::current().musicVolume, 0) << "held long enough to reach the bottom";
    EXPECT_GE(view.paused[4].info.musicVolume, settings::MAX_LEVEL - 2);
    EXPECT_LT(view.paused[4].info.musicVolume, settings::MAX_LEVEL);
}

TEST_F(PauseTest, MusicAndFullScreenKeysActOncePerPress) {
    for (int frame = 0; frame < 6; ++frame) {
        // Down for three frames, up for one, down again for two.
        fakePlatform::setKeyDown(VK_M, frame != 3);
        fakePlatform::setKeyDown(VK_F11, frame < 2);
        handleDesktopKeys();
    }
    EXPECT_TRUE(settings::current().musicOn) << "two presses: off, then on";
    EXPECT_FALSE(settings::current().fullScreen) << "one press from full screen, no window open";
    fakePlatform::releaseAllKeys();
    EXPECT_FALSE(handleDesktopKeys());
    fakePlatform::setKeyDown(VK_M, true);
    EXPECT_TRUE(handleDesktopKeys()) << "the music's change is what a screen shows";
    EXPECT_FALSE(settings::current().musicOn);
}

// A whole game paused: nothing of it moves while the clock runs on.
class PausedGameTest : public PauseTest {
  protected:
    void SetUp() override {
        PauseTest::SetUp();
        game = std::make_unique<Game>();
        lastFallTime = START_TIME;
    }
    int pivotRow() { return game->fallingBrick()->getCell(PIVOT_CELL) / GAME_COLUMNS; }

    // One step during which `key` is down at the frame's polls and the pause
    // lasts `pauseMs` before the pause key resumes it.
    bool stepPausedBy(int key, std::uint32_t pauseMs) {
        int polls = 0;
        fakePlatform::setKeyDown(key, true);
        fakePlatform::setKeyPollHook([key, pauseMs, &polls](int polled) {
            if (polled != VK_PAUSE && polled != VK_ESCAPE) {
                return;
            }
            ++polls;
            // The frame's polls (Escape, then the pause key) saw the key; the
            // pause then sees it let go, the clock run on, and the pause key pressed.
            if (polls == 3) {
                fakePlatform::setKeyDown(key, false);
            } else if (polls == 10) {
                fakePlatform::advance(pauseMs);
                fakePlatform::setKeyDown(VK_PAUSE, true);
            }
        });
        fakePlatform::setTickHook([] { fakePlatform::advance(20); });
        const bool going = game->step();
        fakePlatform::setKeyPollHook(nullptr);
        fakePlatform::setTickHook(nullptr);
        fakePlatform::releaseAllKeys();
        return going;
    }

    std::unique_ptr<Game> game;
};

TEST_F(PausedGameTest, GravityTakesUpWhereItStoppedWithTheBrickOnItsRowAndTheScoreKept) {
    struct Case {
        const char* pausedBy;
        int key;
    };
    for (const Case c :
         {Case{"the pause key", VK_PAUSE}, Case{"leaving the window", VK_WINDOW_LEFT}}) {
        SCOPED_TRACE(c.pausedBy);
        SetUp();
        fakePlatform::advance(300); // 200 ms of the fall interval left
        const int row = pivotRow();
        const std::uint32_t fellAt = lastFallTime;
        game->setScore(700);
        ASSERT_TRUE(stepPausedBy(c.key, 60000));
        EXPECT_EQ(pivotRow(), row);
        EXPECT_EQ(game->getScore(), 700);
        const std::uint32_t stood = lastFallTime - fellAt;
        EXPECT_GE(stood, 60000u + COUNT_FROM * COUNT_STEP_MS);
        EXPECT_EQ(game->stats().pausedMs, stood);

        // The game's clock stands where it was: 300 ms played, 200 to go.
        fakePlatform::setTime(lastFallTime + 300);
        ASSERT_TRUE(game->step());
        fakePlatform::advance(199);
        ASSERT_TRUE(game->step());
        EXPECT_EQ(pivotRow(), row) << "the fall interval does not restart or run on in a pause";
        fakePlatform::advance(1);
        ASSERT_TRUE(game->step());
        EXPECT_EQ(pivotRow(), row + 1);
        game.reset();
    }
}

TEST_F(PausedGameTest, APauseKeyHeldOnPausesOnce) {
    fakePlatform::setKeyDown(VK_PAUSE, true);
    // Held at every poll, the pause never sees it go down again: Escape ends it.
    int polls = 0;
    fakePlatform::setKeyPollHook([&polls](int polled) {
        if (polled == VK_ESCAPE && ++polls == 20) {
            fakePlatform::setKeyDown(VK_ESCAPE, true);
        }
    });
    EXPECT_FALSE(game->step()) << "Escape in the pause ends the game";
    EXPECT_EQ(game->stats().score, 0);
    fakePlatform::setKeyPollHook(nullptr);
    fakePlatform::releaseAllKeys();
}

TEST_F(PausedGameTest, APauseDuringTheLockCountKeepsWhatWasLeftOfIt) {
    // A brick resting on the floor starts the lock count at the next step.
    while (!game->fallingBrick()->isResting(game->getGrid())) {
        game->fallingBrick()->fall(game->getGrid());
    }
    int polls = 0;
    bool resumed = false;
    fakePlatform::setKeyPollHook([&](int polled) {
        if (polled != VK_PAUSE) {
            return;
        }
        ++polls;
        if (polls == 3) { // in the lock count's second frame
            fakePlatform::setKeyDown(VK_PAUSE, true);
        } else if (polls == 4) {
            fakePlatform::setKeyDown(VK_PAUSE, false);
        } else if (polls == 8) {
            fakePlatform::advance(30000);
            fakePlatform::setKeyDown(VK_PAUSE, true);
        } else if (polls == 9) {
            fakePlatform::setKeyDown(VK_PAUSE, false);
            resumed = true;
        }
    });
    fakePlatform::setTickHook([] { fakePlatform::advance(20); });
    const int landedBefore = game->stats().bricksLanded();
    const std::uint32_t stepStart = fakePlatform::now();
    ASSERT_TRUE(game->step());
    const std::uint32_t lockedAt = fakePlatform::now();
    fakePlatform::setKeyPollHook(nullptr);
    fakePlatform::setTickHook(nullptr);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(game->stats().bricksLanded(), landedBefore + 1);
    const std::uint32_t stood = game->stats().pausedMs;
    EXPECT_GE(stood, 30000u);
    // The count ran its LOCK_CHECK_MS of play (and a few readings), however long the pause.
    const std::uint32_t played = lockedAt - stepStart - stood;
    EXPECT_GE(played, LOCK_CHECK_MS);
    EXPECT_LE(played, LOCK_CHECK_MS + 200);
}

} // namespace
