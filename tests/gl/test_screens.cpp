// The screens around a game, drawn in a real OpenGL window while the fake key
// table and clock stand in for the player.
#include "frontend/app_state.h"
#include "frontend/high_scores.h"
#include "frontend/screens.h"
#include "game/game.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "render/tile_font.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/gl/text_screen_test.h"
#include "tests/support/temp_directory.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A multiple of the step below, so the key guard's 133 ms falls on a frame.
constexpr std::uint32_t START_TIME = 70000;
// How far the fake clock moves at each of the screen's clock reads (one per frame).
constexpr std::uint32_t FRAME_MS = 7;
// Taps are this far apart and this long: longer than the key guard apart, shorter than it held.
constexpr std::uint32_t TAP_SPACING_MS = 30 * FRAME_MS;
constexpr std::uint32_t TAP_HOLD_MS = 15 * FRAME_MS;
// A script that has not ended the name entry by then presses Return and fails.
constexpr std::uint32_t SCRIPT_DEADLINE_MS = 60000;
constexpr std::uint32_t COMMIT_WAIT_MS = 500;

const std::string FIFTEEN_BLANKS(15, ' ');

struct KeyHold {
    std::vector<int> keys;
    std::uint32_t from; // ms after the script starts
    std::uint32_t until;
};

struct TimedAction {
    std::uint32_t at;
    std::function<void()> action;
};

// Plays scripted key holds on the fake clock: every clock read moves time on by
// FRAME_MS and sets the key table as the script says for that moment.
class KeyScript {
  public:
    // Each group of keys is pressed together for one tap, the groups one after
    // another; then Return is held until the name entry takes it.
    static KeyScript taps(const std::vector<std::vector<int>>& groups) {
        KeyScript script;
        std::uint32_t at = TAP_SPACING_MS;
        for (const std::vector<int>& group : groups) {
            script.holds.push_back({group, at, at + TAP_HOLD_MS});
            at += TAP_SPACING_MS;
        }
        script.holds.push_back({{VK_RETURN}, at, SCRIPT_DEADLINE_MS});
        return script;
    }

    KeyScript& hold(std::vector<int> keys, std::uint32_t from, std::uint32_t until) {
        holds.push_back({std::move(keys), from, until});
        return *this;
    }

    KeyScript& at(std::uint32_t time, std::function<void()> action) {
        actions.push_back({time, std::move(action)});
        return *this;
    }

    void install() {
        const std::uint32_t start = fakePlatform::now();
        fakePlatform::setTickHook([this, start] {
            fakePlatform::advance(FRAME_MS);
            const std::uint32_t elapsed = fakePlatform::now() - start;
            fakePlatform::releaseAllKeys();
            for (const KeyHold& h : holds) {
                if (elapsed >= h.from && elapsed < h.until) {
                    for (int key : h.keys) {
                        fakePlatform::setKeyDown(key, true);
                    }
                }
            }
            for (TimedAction& a : actions) {
                if (a.action && elapsed >= a.at) {
                    a.action();
                    a.action = nullptr;
                }
            }
            if (elapsed >= SCRIPT_DEADLINE_MS) {
                timedOut = true;
                fakePlatform::setKeyDown(VK_RETURN, true);
            }
        });
    }

    bool timedOut = false;

  private:
    std::vector<KeyHold> holds;
    std::vector<TimedAction> actions;
};

void showMarker() {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

bool showsMarker(const Screenshot& shot) {
    const Rgb centre = shot.pixel(GL_TEST_WINDOW_WIDTH / 2, GL_TEST_WINDOW_HEIGHT / 2);
    return centre.r > 200 && centre.g < 50 && centre.b > 200;
}

struct Area {
    const char* what;
    int x0;
    int y0;
    int x1;
    int y1;
};

void expectLit(const Screenshot& shot, const std::vector<Area>& areas) {
    for (const Area& a : areas) {
        EXPECT_GT(shot.litPixels(a.x0, a.y0, a.x1, a.y1), 0) << "nothing drawn: " << a.what;
    }
}

void expectDark(const Screenshot& shot, const std::vector<Area>& areas) {
    for (const Area& a : areas) {
        EXPECT_EQ(shot.litPixels(a.x0, a.y0, a.x1, a.y1), 0) << "something drawn: " << a.what;
    }
}

class ScreensTest : public TextScreenTest {
  protected:
    void SetUp() override {
        startAsTheGameDoes();
        fakePlatform::setTime(START_TIME);
        lastScore = 0;
        // As after an earlier name entry, long finished.
        nameEntryOpened = true;
        lastNameKeyTime = START_TIME - KEY_GUARD_MS * 10;
        colourPhase = 0.0f;
    }

    void TearDown() override {
        fakePlatform::setTickHook(nullptr);
        fakePlatform::reset();
    }

    // Runs a name entry for lastScore at the position, with the script at the keys.
    std::string typeName(int position, KeyScript script) {
        script.install();
        enterName(position);
        fakePlatform::setTickHook(nullptr);
        EXPECT_FALSE(script.timedOut) << "the name entry did not take Return";
        return nameOf(highScores.entry(position));
    }

    TempDirectory folder{"zorblax-screens"};
    WorkingDirectory inside{folder.path()};
};

TEST_F(ScreensTest, SpaceHeldLeavesTheSpaceBarScreensWithoutDrawing) {
    const std::vector<std::pair<const char*, std::function<void()>>> screens = {
        {"high scores", [] { showHighScores(); }},
        {"credits", showCredits},
        {"game over",
         [] {
             lastScore = 100; // equals the last entry, so it enters nowhere
             showGameOver();
         }},
    };
    for (const auto& [what, show] : screens) {
        SCOPED_TRACE(what);
        showMarker();
        fakePlatform::setKeyDown(VK_SPACE, true);
        setInputScreen(InputScreen::Game);
        show();
        EXPECT_TRUE(showsMarker(readFrontBuffer()));
        // The pad's and the player's keys for leaving follow the screen.
        EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::ScoreScreen);
    }
}

TEST_F(ScreensTest, ScoreThatEntersTheTableOpensTheNameEntryEvenWithSpaceHeld) {
    const std::vector<std::pair<std::int32_t, int>> cases = {{101, 9}, {500, 4}, {501, 0}};
    for (const auto& [score, place] : cases) {
        SCOPED_TRACE(score);
        highScores.loadOrCreate();
        showMarker();
        lastScore = score;
        KeyScript script = KeyScript::taps({}).hold({VK_SPACE}, 0, SCRIPT_DEADLINE_MS);
        script.install();
        setInputScreen(InputScreen::Game);
        showGameOver();
        fakePlatform::setTickHook(nullptr);
        EXPECT_FALSE(script.timedOut);
        EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::NameEntry)
            << "the name entry is told, and the game-over screen never is";
        EXPECT_FALSE(showsMarker(readFrontBuffer())) << "the name entry drew its frames";
        EXPECT_EQ(highScores.entry(place).score, score);
        EXPECT_EQ(nameOf(highScores.entry(place)), "a" + FIFTEEN_BLANKS.substr(1));
    }
}

TEST_F(ScreensTest, ArrowsEditTheNameOneSymbolAtATime) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> taps;
        std::string name;
    };
    const int R = VK_RIGHT;
    const int L = VK_LEFT;
    const int U = VK_UP;
    const int D = VK_DOWN;
    // Sixteen steps right: the cursor stays on the last position for the Up.
    const auto pastTheEnd = [R, U] {
        std::vector<std::vector<int>> taps(16, {R});
        taps.push_back({U});
        return taps;
    };
    const std::vector<Case> cases = {
        {"untouched", {}, "a              "},
        {"right three times, then up", {{R}, {R}, {R}, {U}}, "aaab           "},
        {"down on a", {{D}}, "{              "},
        {"up on {", {{D}, {U}}, "a              "},
        {"down on b", {{U}, {D}}, "a              "},
        {"up 25 times", std::vector<std::vector<int>>(25, {U}), "z              "},
        {"left at the first position", {{L}, {U}}, "b              "},
        {"right at the last position", std::vector<std::vector<int>>(15, {R}), "aaaaaaaaaaaaaaa"},
        {"up after right past the end", pastTheEnd(), "aaaaaaaaaaaaaab"},
        {"back left onto a letter", {{R}, {U}, {L}, {U}, {R}}, "bb             "},
        {"left and right together", {{R}, {L, R}, {U}}, "ba             "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        highScores.loadOrCreate();
        lastScore = 777;
        EXPECT_EQ(typeName(0, KeyScript::taps(c.taps)), c.name);
    }
}

TEST_F(ScreensTest, HeldKeyRepeatsEveryKeyGuard) {
    // Taking a key reads the clock once more, one step here, so a held key
    // repeats every guard and a step: three times in a little over two of those.
    const std::uint32_t repeat = KEY_GUARD_MS + FRAME_MS;
    KeyScript script;
    script.hold({VK_UP}, TAP_SPACING_MS, TAP_SPACING_MS + 2 * repeat + 1)
        .hold({VK_RETURN}, 4 * TAP_SPACING_MS, SCRIPT_DEADLINE_MS);
    EXPECT_EQ(typeName(0, script), "d              ");
}

TEST_F(ScreensTest, TapShorterThanTheGuardCountsOnceEvenWhenAPollIsLate) {
    // A busy machine reads the clock for a poll, stalls, and reads the keys only
    // after Up went down 40 ms later. Up stays down for 100 ms, less than the guard.
    constexpr std::uint32_t STALL_MS = 40;
    constexpr std::uint32_t HOLD_MS = 100;
    const std::uint32_t pressedAt = START_TIME + STALL_MS;
    int reads = 0;
    fakePlatform::setTickHook([&reads, pressedAt] {
        ++reads;
        if (reads == 1) {
            fakePlatform::setKeyDown(VK_UP, true); // the late poll's clock read
        } else if (reads == 2) {
            fakePlatform::setTime(pressedAt + FRAME_MS); // Up was seen down just now
        } else {
            fakePlatform::advance(FRAME_MS);
            fakePlatform::setKeyDown(VK_UP, fakePlatform::now() < pressedAt + HOLD_MS);
            fakePlatform::setKeyDown(VK_RETURN, fakePlatform::now() >= pressedAt + 3 * HOLD_MS);
        }
    });
    enterName(0);
    fakePlatform::setTickHook(nullptr);
    EXPECT_EQ(nameOf(highScores.entry(0)), "b              ");
}

TEST_F(ScreensTest, FirstNameEntryOfTheRunTakesReturnOnlyAfterTheKeyGuard) {
    nameEntryOpened = false;
    lastNameKeyTime = 0;
    KeyScript held;
    held.hold({VK_RETURN}, 0, SCRIPT_DEADLINE_MS);
    typeName(0, held);
    // The commit stamps the time a few clock reads after the guard has passed.
    EXPECT_GE(lastNameKeyTime - START_TIME, KEY_GUARD_MS);
    EXPECT_LE(lastNameKeyTime - START_TIME, KEY_GUARD_MS + 4 * FRAME_MS);
    EXPECT_TRUE(nameEntryOpened);

    // A later entry takes a Return held from its start in its first frame.
    const std::uint32_t secondStart = fakePlatform::now();
    typeName(0, held);
    EXPECT_LE(lastNameKeyTime - secondStart, 3 * FRAME_MS);
}

TEST_F(ScreensTest, CommitStoresNameAndScoreSavesThemAndWaits) {
    lastScore = 450;
    const int place = highScores.placeFor(lastScore);
    ASSERT_EQ(place, 4);
    colourPhase = 2.0f; // the cursor colour is far from white
    const std::string name = typeName(place, KeyScript::taps({{VK_UP}, {VK_RIGHT}, {VK_DOWN}}));

    EXPECT_EQ(name, "b{             ");
    EXPECT_EQ(highScores.entry(place).score, 450);
    EXPECT_EQ(nameOf(highScores.entry(place + 1)), "this game beats");

    HighScoreTable onDisk;
    onDisk.loadOrCreate();
    EXPECT_EQ(nameOf(onDisk.entry(place)), "b{             ");
    EXPECT_EQ(onDisk.entry(place).score, 450);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&onDisk.entry(0)), HIGH_SCORE_FILE_BYTES),
              readFileBytes(HIGH_SCORE_FILE));
    EXPECT_EQ(std::memcmp(&onDisk.entry(0), &highScores.entry(0), HIGH_SCORE_FILE_BYTES), 0);

    EXPECT_EQ(fakePlatform::totalSleptMs(), COMMIT_WAIT_MS);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 1.0f);
    EXPECT_EQ(colour[2], 1.0f);
}

TEST_F(ScreensTest, ColourPhaseGrowsByATenthPerFrameForTheWholeRun) {
    colourPhase = 5.0f;
    KeyScript held;
    held.hold({VK_RETURN}, 0, SCRIPT_DEADLINE_MS);
    typeName(0, held); // one frame
    const float afterOne = static_cast<float>(5.0f + 0.1);
    EXPECT_EQ(colourPhase, afterOne);
    typeName(0, held);
    EXPECT_EQ(colourPhase, static_cast<float>(afterOne + 0.1)) << "a new entry keeps the phase";
}

// Pixels of a cell by their colour: the cursor's own and the white of the name.
int pixelsLike(const Screenshot& shot, const Area& cell, const std::function<bool(Rgb)>& test) {
    int count = 0;
    for (int y = cell.y0; y < cell.y1; ++y) {
        for (int x = cell.x0; x < cell.x1; ++x) {
            count += test(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

constexpr int STRONG = 150;
constexpr int FAINT = 60;

bool isWhite(Rgb c) {
    return c.r > STRONG && c.g > STRONG && c.b > STRONG;
}

TEST_F(ScreensTest, GameOverFrameShowsItsTextsWhereTheyBelong) {
    lastScore = 1234;
    showMarker();
    drawGameOverFrame();
    const Screenshot shot = readFrontBuffer();
    expectLit(shot, {{"GAME OVER", 0, 0, 126, 14},
                     {"Your score", 0, 12, 140, 26},
                     {"the score", 156, 12, 196, 26},
                     {"Press Space", 0, 24, 154, 38},
                     {"Better Luck next time", 0, 240, 630, 270}});
    expectDark(shot, {{"between label and score", 142, 14, 155, 24},
                      {"right of the top lines", 200, 0, 640, 38},
                      {"middle", 0, 40, 640, 238},
                      {"bottom", 0, 272, 640, 480}});
}

TEST_F(ScreensTest, CreditsFrameShowsTitleAndLinesWithAGapAt240) {
    showMarker();
    drawCreditsFrame();
    const Screenshot shot = readFrontBuffer();
    expectLit(shot, {{"CREDITSSS", 180, 0, 450, 30}});
    for (int y : {80, 120, 160, 200, 280, 320, 360, 400, 440}) {
        expectLit(shot, {{"a line", 0, y, 200, y + 14}});
    }
    expectDark(shot, {{"left of the title", 0, 0, 178, 78},
                      {"no line at 240", 0, 216, 640, 278},
                      {"right of the longest line", 480, 32, 640, 480}});
}

TEST_F(ScreensTest, HighScoreFrameShowsTenRowsOfRankNameAndScore) {
    showMarker();
    drawHighScoresFrame();
    const Screenshot shot = readFrontBuffer();
    expectLit(shot, {{"HighScore", 180, 0, 450, 30}, {"Press space to exit", 0, 240, 266, 254}});
    for (int i = 0; i < HIGH_SCORE_COUNT; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const int y = 58 + 12 * i;
        expectLit(shot, {{"rank", 0, y, 20, y + 12},
                         {"name", 25, y, 249, y + 12},
                         {"score", 540, y, 570, y + 12}});
    }
    expectDark(shot, {{"above the rows", 0, 32, 640, 56},
                      {"between names and scores", 252, 56, 538, 182},
                      {"right of the scores", 572, 56, 640, 182},
                      {"below the rows", 0, 182, 640, 238},
                      {"below the footer", 0, 256, 640, 480}});
}

TEST_F(ScreensTest, HighScoreNamesShowAtMostSixteenCharactersAndTurnLowerCase) {
    // The bytes after a 16-character name read "abc" if taken for text.
    highScores.insertAt(0, "ABCDEFGHIJKLMNOP", 900);
    highScores.entry(1).score = 'a' | 'b' << 8 | 'c' << 16;
    drawHighScoresFrame();
    const Screenshot shot = readFrontBuffer();
    const int lastLetterX = 25 + 15 * 14;
    expectLit(shot, {{"sixteenth letter", lastLetterX, 58, lastLetterX + 14, 70}});
    expectDark(shot, {{"after the sixteenth letter", lastLetterX + 15, 58, 530, 70}});

    EXPECT_EQ(nameOf(highScores.entry(0)), "abcdefghijklmnop");
    EXPECT_EQ(highScores.entry(1).score, 'a' | 'b' << 8 | 'c' << 16);
    EXPECT_EQ(nameOf(highScores.entry(1)), "code by quorlip");
    EXPECT_EQ(nameOf(highScores.entry(4)), "plundak, quorlip");
    EXPECT_EQ(highScores.entry(5).score, 400);
}

TEST_F(ScreensTest, NameEntryFrameShowsPromptsScoreAndTheStartingName) {
    lastScore = 1234;
    KeyScript held;
    held.hold({VK_RETURN}, 0, SCRIPT_DEADLINE_MS);
    typeName(0, held); // one frame, then the commit
    const Screenshot shot = readFrontBuffer();
    expectLit(shot, {{"Congrats", 180, 0, 420, 30},
                     {"You scored", 0, 60, 300, 90},
                     {"the score", 480, 60, 560, 90},
                     {"Write your name", 0, 120, 450, 150},
                     {"the name's a", 0, 216, 30, 246}});
    expectDark(shot, {{"left of the title", 0, 0, 178, 58},
                      {"between score label and score", 302, 60, 478, 90},
                      {"above the name", 0, 152, 640, 214},
                      {"the name's blanks", 30, 216, 640, 246},
                      {"below the name", 0, 248, 640, 480}});
}

TEST_F(ScreensTest, CursorTakesTheCyclingColourOverTheWhiteName) {
    struct Case {
        const char* what;
        float phase;
        std::function<bool(Rgb)> cursorColour;
    };
    const std::vector<Case> cases = {
        {"phase 0: sin 0, tan 0, cos 1", 0.0f,
         [](Rgb c) { return c.b > STRONG && c.r < FAINT && c.g < FAINT; }},
        {"phase 2: sin 0.91, tan and cos below 0", 2.0f,
         [](Rgb c) { return c.r > STRONG && c.g < FAINT && c.b < FAINT; }},
    };
    const Area firstCell{"first letter", 0, 216, 30, 246};
    const Area cursorCell{"second letter, under the cursor", 30, 216, 60, 246};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Right, then one frame drawn with the phase, then Return.
        const std::uint32_t returnAt = 3 * TAP_SPACING_MS;
        KeyScript script;
        script.hold({VK_RIGHT}, TAP_SPACING_MS, TAP_SPACING_MS + TAP_HOLD_MS)
            .at(returnAt - FRAME_MS, [&c] { colourPhase = c.phase; })
            .hold({VK_RETURN}, returnAt, SCRIPT_DEADLINE_MS);
        typeName(0, script);
        const Screenshot shot = readFrontBuffer();

        EXPECT_GT(pixelsLike(shot, cursorCell, c.cursorColour), 0);
        EXPECT_EQ(pixelsLike(shot, cursorCell, isWhite), 0);
        EXPECT_GT(pixelsLike(shot, firstCell, isWhite), 0);
        EXPECT_EQ(pixelsLike(shot, firstCell, c.cursorColour), 0);
    }
}

} // namespace
