// The main menu's keys against the fake clock and key table: stepping, the
// shared guard, wrap-around, choosing an entry, and what the scene is told.
#include "frontend/menu.h"
#include "platform/key_guard.h"

#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/fake_sound_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Far enough past the zeroed lastMenuKeyTime that the guard has already run out, so a key held in
// a test's first frame acts at once.
constexpr std::uint32_t START_TIME = 100000;
constexpr const char* MOVE_SOUND = "menu.wav";
constexpr const char* SELECT_SOUND = "select.wav";

// Bar heights of the four entries, top to bottom, as the picture places their names.
constexpr float ENTRY_HEIGHTS[] = {0.9f, 0.0f, -0.87f, -1.75f};
// Indexed like ENTRY_HEIGHTS: the same number picks an entry's bar height and the state that
// Return gives for it.
constexpr AppState ENTRY_STATES[] = {STATE_PLAY, STATE_HIGH_SCORES, STATE_CREDITS, STATE_QUIT};

// Keeps the order of the plays, so comparing the list checks the order and the number of sounds as
// well as their names.
std::vector<std::string> playedFiles() {
    std::vector<std::string> files;
    for (const fakeSound::PlayRecord& play : fakeSound::plays()) {
        files.push_back(play.fileName);
    }
    return files;
}

// The guard's stamp lastMenuKeyTime and appState are globals, and the clock and keys belong to the
// fake platform. All are set before a test and put back after it, so no test depends on what ran
// earlier.
class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        fakePlatform::setTime(START_TIME);
        lastMenuKeyTime = 0;
        appState = STATE_MENU;
        // The menu member is constructed before SetUp runs, so the sounds its constructor plays
        // are dropped here and each test counts from zero.
        fakeSound::clearPlays();
    }

    void TearDown() override {
        fakePlatform::reset();
        appState = STATE_MENU;
        lastMenuKeyTime = 0;
    }

    // One frame with exactly these keys held.
    AppState frame(std::initializer_list<int> keys) {
        // Keys are cleared before and after the update, so none carries over into the next frame.
        // The clock stays where it is: a test that needs the guard to run out must advance it
        // between frames.
        fakePlatform::releaseAllKeys();
        for (int key : keys) {
            fakePlatform::setKeyDown(key, true);
        }
        const AppState next = menu.update();
        fakePlatform::releaseAllKeys();
        return next;
    }

    Menu menu;
};

// A plain TEST, because the fixture's SetUp would throw away the constructor's sounds that are
// compared here.
TEST(MenuConstructionTest, PlaysSelectThenMoveAndStartsOnTheTopEntry) {
    fakeSound::clearPlays();
    Menu menu;
    EXPECT_EQ(playedFiles(), (std::vector<std::string>{SELECT_SOUND, MOVE_SOUND}));
    EXPECT_EQ(menu.selectedEntry(), 0);
}

TEST_F(MenuTest, FirstFrameHighlightsTheTopEntryAndKeepsTheState) {
    // 42 is no entry's height and ScoreScreen is not the menu, so the values found afterwards can
    // only come from the frame itself.
    menu.scene.highlightY = 42.0f;
    setInputScreen(InputScreen::ScoreScreen);
    EXPECT_EQ(frame({}), STATE_MENU);
    EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::Menu)
        << "the menu's keys and buttons answer from its first frame";
    EXPECT_FLOAT_EQ(menu.scene.highlightY, ENTRY_HEIGHTS[0]);
    EXPECT_EQ(fakeSound::totalPlays(), 0);

    // Nothing chosen: whatever the display pass holds comes back unchanged.
    appState = STATE_NONE;
    EXPECT_EQ(frame({}), STATE_NONE);
}

TEST_F(MenuTest, UpFromTheTopWrapsToQuitAndDownFromQuitWrapsToPlay) {
    EXPECT_EQ(frame({VK_UP}), STATE_MENU);
    EXPECT_EQ(menu.selectedEntry(), 3);
    EXPECT_FLOAT_EQ(menu.scene.highlightY, ENTRY_HEIGHTS[3]);
    EXPECT_EQ(lastMenuKeyTime, START_TIME);

    // Exactly KEY_GUARD_MS after the last step is enough: the guard ends on that millisecond, not
    // one later.
    fakePlatform::advance(KEY_GUARD_MS);
    frame({VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 0);
    EXPECT_FLOAT_EQ(menu.scene.highlightY, ENTRY_HEIGHTS[0]);
    EXPECT_EQ(lastMenuKeyTime, START_TIME + KEY_GUARD_MS);
    EXPECT_EQ(fakeSound::playCount(MOVE_SOUND), 2);
    EXPECT_EQ(fakeSound::playCount(SELECT_SOUND), 0);
}

TEST_F(MenuTest, EachEntryHasItsHeightAndReturnStartsItsScreen) {
    for (int entry = 0; entry < MENU_ENTRY_COUNT; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        // Drops the move sound of the Down that ended the previous pass, leaving just this pass's
        // Return in the list.
        fakeSound::clearPlays();
        fakePlatform::advance(KEY_GUARD_MS);
        EXPECT_EQ(frame({VK_RETURN}), ENTRY_STATES[entry]);
        EXPECT_EQ(menu.selectedEntry(), entry);
        EXPECT_FLOAT_EQ(menu.scene.highlightY, ENTRY_HEIGHTS[entry]);
        EXPECT_EQ(playedFiles(), std::vector<std::string>{SELECT_SOUND});

        fakePlatform::advance(KEY_GUARD_MS);
        frame({VK_DOWN});
    }
    EXPECT_EQ(menu.selectedEntry(), 0) << "Down from the last entry wraps to the top";
}

// One frame per millisecond. The 10 ms beyond the third interval would show a step that came too
// soon after the last one.
TEST_F(MenuTest, HeldKeyStepsOncePerGuardInterval) {
    std::vector<std::uint32_t> stepTimes;
    const std::uint32_t heldFor = 3 * KEY_GUARD_MS + 10;
    for (std::uint32_t t = 0; t <= heldFor; ++t) {
        const int before = menu.selectedEntry();
        frame({VK_DOWN});
        // A step is seen as a change of entry. With four entries one step, wrapping or not, lands
        // on a different number.
        if (menu.selectedEntry() != before) {
            stepTimes.push_back(fakePlatform::now() - START_TIME);
        }
        fakePlatform::advance(1);
    }
    EXPECT_EQ(stepTimes,
              (std::vector<std::uint32_t>{0, KEY_GUARD_MS, 2 * KEY_GUARD_MS, 3 * KEY_GUARD_MS}));
    EXPECT_EQ(menu.selectedEntry(), 0); // four steps down from the top wrap round
    EXPECT_EQ(fakeSound::playCount(MOVE_SOUND), 4);
}

// From 0, Up wraps to 3; if Down acted as well, the entry would be back at 0 with two sounds. The
// second frame shows the same away from the wrap, going from 3 to 2.
TEST_F(MenuTest, UpAndDownTogetherMoveUpOnly) {
    frame({VK_UP, VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 3);
    EXPECT_EQ(fakeSound::playCount(MOVE_SOUND), 1);

    fakePlatform::advance(KEY_GUARD_MS);
    frame({VK_UP, VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 2);
}

// Return is held back by the stamp that Down left: refused at KEY_GUARD_MS - 1 after the step,
// taken one millisecond later.
TEST_F(MenuTest, ReturnSoonAfterAStepWaitsForTheGuard) {
    frame({VK_DOWN});
    fakePlatform::advance(KEY_GUARD_MS - 1);
    EXPECT_EQ(frame({VK_RETURN}), STATE_MENU);
    EXPECT_EQ(fakeSound::playCount(SELECT_SOUND), 0);

    fakePlatform::advance(1);
    EXPECT_EQ(frame({VK_RETURN}), STATE_HIGH_SCORES);
    EXPECT_EQ(fakeSound::playCount(SELECT_SOUND), 1);
}

TEST_F(MenuTest, ReturnLeavesTheStampSoAHeldReturnChoosesAgainAtOnce) {
    frame({VK_DOWN});
    const std::uint32_t stepTime = lastMenuKeyTime;
    fakePlatform::advance(KEY_GUARD_MS);
    EXPECT_EQ(frame({VK_RETURN}), STATE_HIGH_SCORES);
    // Choosing an entry does not restamp, so one millisecond later the time since the step is
    // KEY_GUARD_MS + 1 and a held Return passes the guard again.
    EXPECT_EQ(lastMenuKeyTime, stepTime);

    // Back from the screen a moment later with Return still held.
    fakePlatform::advance(1);
    EXPECT_EQ(frame({VK_RETURN}), STATE_HIGH_SCORES);
    EXPECT_EQ(fakeSound::playCount(SELECT_SOUND), 2);

    // Return did not hold the arrows back either.
    frame({VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 2);
}

TEST_F(MenuTest, GuardCountsAcrossTheWrapOfTheTickCount) {
    const std::uint32_t nearWrap = 0xFFFFFFF0u; // 16 ms before the count wraps to 0
    fakePlatform::setTime(nearWrap);
    frame({VK_DOWN});
    ASSERT_EQ(lastMenuKeyTime, nearWrap);

    // The wrap uses up 16 ms, so at KEY_GUARD_MS - 17 the unsigned difference from the stamp is
    // KEY_GUARD_MS - 1 and the key is refused. At KEY_GUARD_MS - 16 it is the full interval and
    // the key steps. This needs a guard longer than 16 ms.
    fakePlatform::setTime(KEY_GUARD_MS - 16 - 1);
    frame({VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 1);

    fakePlatform::setTime(KEY_GUARD_MS - 16);
    frame({VK_DOWN});
    EXPECT_EQ(menu.selectedEntry(), 2);
    EXPECT_EQ(lastMenuKeyTime, KEY_GUARD_MS - 16);
}

// -1 and 4 lie just outside the valid entries 0 to 3; both must give STATE_NONE rather than a
// neighbour's state.
TEST_F(MenuTest, StateForEntryMapsTheFourEntriesAndNothingElse) {
    struct Case {
        int entry;
        AppState state;
    };
    for (const Case c :
         {Case{0, STATE_PLAY}, Case{1, STATE_HIGH_SCORES}, Case{2, STATE_CREDITS},
          Case{3, STATE_QUIT}, Case{-1, STATE_NONE}, Case{4, STATE_NONE}, Case{1000, STATE_NONE}}) {
        EXPECT_EQ(menu.stateForEntry(c.entry), c.state) << "entry " << c.entry;
    }
}

TEST_F(MenuTest, StepStampsTheTickCountReadAtTheStep) {
    // The stamp is read anew after the sound, not reused from the guard test.
    std::uint32_t reads = 0;
    // The first read serves the guard test and the second the stamp. Moving the clock only on the
    // second makes the stamp 100007, where a reused first reading would leave 100000.
    fakePlatform::setTickHook([&] {
        if (++reads == 2) {
            fakePlatform::advance(7);
        }
    });
    frame({VK_UP});
    // The hook refers to the local counter, so it has to be removed before the test returns.
    fakePlatform::setTickHook(nullptr);
    EXPECT_EQ(lastMenuKeyTime, START_TIME + 7);
}

} // namespace

// The idle menu's demo: the fake clock moves between updates, as frames would.
class MenuDemoTest : public MenuTest {
  protected:
    // Updates every `stepMs` until `ms` have passed, with `keys` held; the
    // first screen other than the menu, or STATE_MENU.
    AppState idleFor(std::uint32_t ms, std::initializer_list<int> keys = {VK_DEMO},
                     std::uint32_t stepMs = 17) {
        for (std::uint32_t passed = 0; passed <= ms; passed += stepMs) {
            const AppState next = frame(keys);
            if (next != STATE_MENU) {
                return next;
            }
            fakePlatform::advance(stepMs);
        }
        return STATE_MENU;
    }
};

TEST_F(MenuDemoTest, LeftAloneForItsTimeTheMenuAsksForTheDemoAndNotBefore) {
    EXPECT_EQ(idleFor(DEMO_AFTER_MS - 100), STATE_MENU);
    EXPECT_EQ(idleFor(200), STATE_DEMO);
}

TEST_F(MenuDemoTest, WithoutTheSettingsLeaveThereIsNoDemo) {
    // VK_DEMO up: what the settings say when the demo is off, and what a
    // journal of a release without demos answers.
    EXPECT_EQ(idleFor(3 * DEMO_AFTER_MS, {}), STATE_MENU);
}

TEST_F(MenuDemoTest, AnyInputStartsTheWaitAgain) {
    EXPECT_EQ(idleFor(DEMO_AFTER_MS - 1000), STATE_MENU);
    // A key the menu does not use (a pad's button reads the same) still counts.
    EXPECT_EQ(frame({VK_DEMO, VK_ANY_INPUT}), STATE_MENU);
    EXPECT_EQ(idleFor(DEMO_AFTER_MS - 1000), STATE_MENU);
    EXPECT_EQ(idleFor(2000), STATE_DEMO);
}

TEST_F(MenuDemoTest, ComingBackFromAnotherScreenStartsTheWaitAgain) {
    EXPECT_EQ(idleFor(DEMO_AFTER_MS - 1000), STATE_MENU);
    // Another screen ran for a long while; the menu is entered again.
    fakePlatform::advance(10 * DEMO_AFTER_MS);
    menu.enter();
    EXPECT_EQ(idleFor(DEMO_AFTER_MS - 1000), STATE_MENU);
    EXPECT_EQ(idleFor(2000), STATE_DEMO);
}

TEST_F(MenuDemoTest, TheKeyThatEndedADemoDoesNothingUntilEveryKeyIsUp) {
    menu.ignoreKeysUntilReleased();
    // Return and Down held from the demo's end: neither chooses nor moves.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(frame({VK_DEMO, VK_ANY_INPUT, VK_RETURN, VK_DOWN}), STATE_MENU);
        fakePlatform::advance(KEY_GUARD_MS);
    }
    EXPECT_EQ(menu.selectedEntry(), 0);
    EXPECT_TRUE(playedFiles().empty());
    // Once all is up the menu answers again, and its wait starts afresh.
    EXPECT_EQ(frame({VK_DEMO}), STATE_MENU);
    fakePlatform::advance(KEY_GUARD_MS);
    EXPECT_EQ(frame({VK_DEMO, VK_ANY_INPUT, VK_RETURN}), STATE_PLAY);
}
