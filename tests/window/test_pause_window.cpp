// Pausing and the player's settings through the whole program: P and a window
// left pause a game, which shows neither its field nor its next brick and
// never resumes by itself; the count leads back into the game as it stood; the
// pause screen's lines and the keys M and F11 change what is heard and seen
// and are saved at once; the settings file is read at start, and a broken one
// or one that cannot be written is said and left as it is.
#include "game/pause_screen.h"
#include "platform/settings.h"
#include "tests/support/disk_recording.h"
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* SETTINGS_IN_CONFIG = "zorblax/settings.conf";
// How long a paused game is watched for a change that must not come.
constexpr int STILL_MS = 2000;
// The count back into play lasts this long from the P that ends the pause.
constexpr int COUNT_MS = COUNT_FROM * static_cast<int>(COUNT_STEP_MS);
// The count is watched from the P up to this long after it: short of its end
// by more than a slow screenshot takes, and far past the half-second in which
// a game going on at once would have moved its brick.
constexpr int COUNT_WATCHED_MS = COUNT_MS - 400;
constexpr int COUNT_SHOTS_APART_MS = 400;
// "PAUSED" and the lines under it light far more of the empty field than this.
constexpr double PAUSE_TEXT_SHARE = 0.05;
// The next brick stands still in the count: a few pixels may differ in
// rounding, where a turning brick changes its whole outline.
constexpr int STILL_PREVIEW_PIXELS = 20;
// A brick falling at the top of an empty field, clear of the stack.
constexpr int FRESH_BRICK_TOP_ROW = 2;
// The count's digits stand in the middle of the field, over its middle
// columns from this row down; bricks dropped at the left wall stay clear of
// them, and so does a brick falling above.
constexpr int DIGITS_TOP_ROW = 7;
constexpr int LEFT_WALL_COLUMN = 1;
constexpr int BRICK_CELLS = 4;
// The window of --windowed, and of a game that leaves full screen.
constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
constexpr int VERIFY_TIMEOUT_MS = 240000;
constexpr int SAVE_TIMEOUT_MS = 3000;
constexpr int SAVE_ATTEMPTS = 4;

// SDL's disk audio driver records the mix into the game's folder, about ten
// times faster than it plays (a 23 ms buffer every 2 ms or so).
constexpr const char* RECORDING = "recording.raw";
constexpr const char* DISK_DELAY_MS = "2";
constexpr int MIX_RATE_HZ = 44100;
constexpr int SILENCE_THRESHOLD = 64;
// After a change is saved, the mix has taken it well within this much sound.
constexpr double SETTLE_SECONDS = 1.0;
// Heard or not: the music has no quiet stretch this long.
constexpr double LISTEN_SECONDS = 3.0;
// Loudness over most of the track, wherever it starts.
constexpr double LOUDNESS_SECONDS = 30.0;
constexpr double START_SECONDS = 10.0;
constexpr int RECORD_TIMEOUT_MS = 120000;
const char* const MUSIC_FILE = "jazzy.mp3";
const char* const EFFECT_FILES[] = {"lineRemoved.wav", "4_linesRemoved.wav", "boardDied.wav",
                                    "brickRotate.wav", "brickDie.wav",       "brickFall.wav",
                                    "menu.wav",        "select.wav"};
// Five steps down from full: the music is clearly quieter, and still heard.
constexpr int LOWERED_MUSIC_STEPS = 5;
constexpr double MOST_LOWERED_LOUDNESS = 0.5;
constexpr double LEAST_LOWERED_LOUDNESS = 0.05;

int framesOf(double seconds) {
    return static_cast<int>(seconds * MIX_RATE_HZ);
}

int topRow(const Cells& cells) {
    return cells.empty() ? BOARD_ROWS : cells.begin()->first;
}

// The brick falling above the stack, while the stack is low.
Cells fallingCells(const Cells& cells) {
    Cells falling;
    for (const Cell& cell : cells) {
        if (cell.first < DIGITS_TOP_ROW) {
            falling.insert(cell);
        }
    }
    return falling;
}

// Paused: the walls, the score and the text over the field, but no cube of the
// field and no next brick.
bool pausedShown(const Screenshot& shot) {
    return wallsShown(shot) && scoreShown(shot) && solidCells(shot).empty() &&
           !previewShown(shot) && fieldInkShare(shot) > PAUSE_TEXT_SHARE;
}

// Playing, or counting back into play: the field's cubes and the next brick.
bool boardShown(const Screenshot& shot) {
    return wallsShown(shot) && !solidCells(shot).empty() && previewShown(shot);
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The console's lines that start with `start`.
std::vector<std::string> linesStartingWith(const std::string& output, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : consoleLines(output)) {
        if (line.rfind(start, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

class PauseWindowTest : public PlayerTest {
  protected:
    std::string configFolder() const { return folder.file(".config"); }
    std::string settingsPath() const { return configFolder() + "/" + SETTINGS_IN_CONFIG; }

    void writeSettings(const std::string& text) {
        fs::create_directories(fs::path(settingsPath()).parent_path());
        std::ofstream(settingsPath(), std::ios::binary) << text;
    }

    // The settings folder as a first start finds it, holding `text` as the
    // settings file unless that is "".
    void freshSettings(const std::string& text) {
        fs::remove_all(configFolder());
        if (!text.empty()) {
            writeSettings(text);
        }
    }

    std::string settingsBytes() const {
        std::ifstream in(settingsPath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // What the settings file says of `name` ("name = value"), "" if nothing.
    std::string setting(const std::string& name) const {
        std::istringstream lines(settingsBytes());
        std::string line;
        std::string value;
        while (std::getline(lines, line)) {
            line = line.substr(0, line.find('#'));
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && trimmed(line.substr(0, equals)) == name) {
                value = trimmed(line.substr(equals + 1));
            }
        }
        return value;
    }

    // Each change is saved at once: the file tells that the key was taken, and a
    // tap a slow frame missed is tapped again.
    bool tapUntilSaved(const char* key, const std::string& name, const std::string& value) {
        for (int attempt = 0; attempt < SAVE_ATTEMPTS; ++attempt) {
            x->tap(key, TAP_MS);
            if (waitUntil([&] { return setting(name) == value; }, SAVE_TIMEOUT_MS)) {
                pause(200); // past the pause screen's key guard
                return true;
            }
        }
        ADD_FAILURE() << key << " did not make the settings file say " << name << " = " << value
                      << "; it holds:\n"
                      << settingsBytes() << "\nconsole:\n"
                      << game->standardOutput();
        return false;
    }

    // Started with the game's screenshots of its own window, whether it plays
    // in one because of --windowed or because of the settings.
    void startInItsWindow(const std::vector<std::string>& args = {}) {
        game = std::make_unique<GameProcess>(server.display(), folder, args);
        x = std::make_unique<XSession>(server.display());
        shotsOfGameWindow = true;
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(waitForShot(menuShown, START_TIMEOUT_MS))
            << "no menu; stdout: " << game->standardOutput()
            << " stderr: " << game->standardError();
    }

    WindowInfo gameWindow() {
        const std::optional<WindowInfo> window = x->findWindow("Zorblax");
        EXPECT_TRUE(window.has_value());
        return window.value_or(WindowInfo{});
    }

    bool windowSizeBecomes(int width, int height) {
        const bool became = waitUntil(
            [&] {
                const std::optional<WindowInfo> window = x->findWindow("Zorblax");
                return window && window->width == width && window->height == height;
            },
            SCREEN_TIMEOUT_MS);
        const std::optional<WindowInfo> window = x->findWindow("Zorblax");
        EXPECT_TRUE(became) << "the window is "
                            << (window ? std::to_string(window->width) + " x " +
                                             std::to_string(window->height)
                                       : std::string("not shown"))
                            << ", not " << width << " x " << height;
        return became;
    }

    void pauseWithKey() { ASSERT_TRUE(tapUntil("p", TAP_MS, pausedShown)) << "P pauses"; }

    // The paused picture stays as it is, whatever time goes by.
    void expectStillPaused() {
        const Screenshot before = grab();
        ASSERT_TRUE(pausedShown(before));
        pause(STILL_MS);
        const Screenshot after = grab();
        EXPECT_TRUE(pausedShown(after)) << "a pause never ends by itself";
        EXPECT_EQ(previewChange(before, after), 0);
        EXPECT_EQ(after.litPixels(0, 0, after.width(), after.height()),
                  before.litPixels(0, 0, before.width(), before.height()))
            << "the paused picture changed";
    }

    // Moves the chosen line of the pause screen down; the arrow's effect is
    // not seen until a value changes.
    void chooseNextLine() { tap("Down"); }

    // Ends a pause with P and watches the count: the board is shown and stands
    // still, the next brick as well. Returns the cells it shows.
    Cells resumeThroughTheCount() {
        const Clock::time_point pressed = Clock::now();
        x->tap("p", TAP_MS);
        std::vector<Screenshot> shots;
        std::vector<int> takenAtMs;
        for (;;) {
            const int elapsed = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed)
                    .count());
            if (elapsed >= COUNT_WATCHED_MS) {
                break;
            }
            Screenshot shot = grab();
            // A busy machine may show the pause a little longer; the count then
            // ends as much later.
            if (shots.empty() && pausedShown(shot)) {
                continue;
            }
            shots.push_back(std::move(shot));
            takenAtMs.push_back(elapsed);
        }
        EXPECT_GE(shots.size(), 2u) << "P was not taken, or the count was not watched";
        if (shots.size() < 2) {
            return {};
        }
        EXPECT_GE(takenAtMs.back() - takenAtMs.front(), COUNT_SHOTS_APART_MS)
            << "screenshots too slow to watch the count";
        const Cells counted = solidCells(shots.front());
        for (std::size_t i = 0; i < shots.size(); ++i) {
            SCOPED_TRACE("count screenshot " + std::to_string(i) + " at " +
                         std::to_string(takenAtMs[i]) + " ms");
            EXPECT_TRUE(boardShown(shots[i]))
                << "P was not taken, or the count shows no board; the screenshot is in "
                << keptShot(shots[i]);
            EXPECT_EQ(solidCells(shots[i]), counted) << "the board moved in the count";
            EXPECT_LE(previewChange(shots.front(), shots[i]), STILL_PREVIEW_PIXELS)
                << "the next brick turns in the count";
        }
        return counted;
    }

    // Saves a screenshot for a look at a failure and says where.
    std::string keptShot(const Screenshot& shot) {
        const std::string path = ::testing::TempDir() + "zorblax-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-kept-" + std::to_string(++keptShots) + ".ppm";
        shot.savePpm(path);
        return path;
    }

    // After the count the brick falls again below where the count showed it,
    // and the next brick turns.
    void expectPlayGoesOn(const Cells& counted) {
        const Screenshot first = grab();
        EXPECT_TRUE(waitForShot([&](const Screenshot& shot) {
            const Cells now = solidCells(shot);
            return boardShown(shot) && topRow(now) > topRow(counted) &&
                   previewChange(first, shot) > STILL_PREVIEW_PIXELS;
        })) << "the game did not go on after the count";
    }

    // Pushes the falling brick to the left wall, then Down until it lands and
    // the next one falls at the top.
    void dropToAFreshBrick() {
        x->press("Left");
        const bool atTheWall = waitUntil(
            [&] { return leftmostColumn(fallingCells(solidCells(grab()))) == LEFT_WALL_COLUMN; },
            SCREEN_TIMEOUT_MS, 10);
        x->release("Left");
        ASSERT_TRUE(atTheWall) << "the brick did not reach the left wall";
        const std::size_t before = solidCells(grab()).size();
        x->press("Down");
        const bool fresh = waitUntil(
            [&] {
                const Cells cells = solidCells(grab());
                return cells.size() >= before + BRICK_CELLS && topRow(cells) <= FRESH_BRICK_TOP_ROW;
            },
            SCREEN_TIMEOUT_MS, 10);
        x->release("Down");
        ASSERT_TRUE(fresh) << "no new brick came at the top";
    }

    void endGameToMenuAndQuit() {
        ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
        ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
        quitFromMenu();
    }

    // The run's journal replays to its end by the rules alone.
    void expectJournalVerifies() {
        ASSERT_TRUE(folder.exists("last-run.zbj"));
        GameProcess replay("", folder, {"--windowed", "--replay", "last-run.zbj", "--verify"});
        ASSERT_TRUE(replay.waitForExit(VERIFY_TIMEOUT_MS)) << "the replay is still running";
        const std::vector<std::string> lines = consoleLines(replay.standardOutput());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("last-run.zbj: as recorded, ", 0), 0u) << lines.back();
        EXPECT_TRUE(replay.result().exited) << "signal " << replay.result().signal;
        EXPECT_EQ(replay.result().status, 0);
        expectCleanStandardError(replay);
    }

    // What the game sends to the sound card, recorded in its folder.
    GameProcess::Environment diskDriver() const {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", folder.file(RECORDING)},
                {"SDL_DISKAUDIODELAY", DISK_DELAY_MS}};
    }
    int recorded() const { return recordedFrames(folder.file(RECORDING)); }
    // Waits until `seconds` more of sound than `from` are recorded; returns the end.
    int recordUntil(int from, double seconds) {
        const int end = from + framesOf(seconds);
        EXPECT_TRUE(
            waitUntil([&] { return recorded() >= end || !game->running(); }, RECORD_TIMEOUT_MS, 50))
            << "the recording stopped at " << recorded();
        return end;
    }
    int peak(int from, int to) const {
        int highest = 0;
        for (const int value : recordedLeft(folder.file(RECORDING), from, to)) {
            highest = std::max(highest, std::abs(value));
        }
        return highest;
    }
    double loudness(int from, int to) const {
        const std::vector<int> values = recordedLeft(folder.file(RECORDING), from, to);
        double sum = 0;
        for (const int value : values) {
            sum += static_cast<double>(value) * value;
        }
        return values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
    }
    // Whether the next few seconds of sound, from a moment the mix has
    // certainly taken the last change, are heard.
    bool heardFromNow() {
        const int from = recorded() + framesOf(SETTLE_SECONDS);
        const int to = recordUntil(from, LISTEN_SECONDS);
        return peak(from, to) > SILENCE_THRESHOLD;
    }
    int keptShots = 0;

    void removeFiles(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            folder.remove(name);
        }
    }
};

std::vector<std::string> effectFiles() {
    return {std::begin(EFFECT_FILES), std::end(EFFECT_FILES)};
}

// A brick caught mid-fall: P hides the field, the brick and the next brick
// and shows the pause until P again; the count shows the board as it stood,
// still, and the game goes on from there. Escape on the pause screen ends
// the game, and the run with its pauses replays as recorded.
TEST_F(PauseWindowTest, PauseHidesTheBoardStaysUntilPAndCountsBackIntoTheGameAsItStood) {
    startGame();
    chooseMenuEntry(0, wallsShown);
    Cells before;
    ASSERT_TRUE(waitForShot([&](const Screenshot& shot) {
        before = solidCells(shot);
        return before.size() == BRICK_CELLS && previewShown(shot);
    })) << "the first brick falls";

    pauseWithKey();
    expectStillPaused();

    const Cells counted = resumeThroughTheCount();
    ASSERT_EQ(counted.size(), BRICK_CELLS);
    EXPECT_EQ(normalised(counted), normalised(before)) << "the same brick";
    EXPECT_EQ(leftmostColumn(counted), leftmostColumn(before));
    // It may have fallen once between the last look and the P.
    EXPECT_GE(topRow(counted), topRow(before));
    EXPECT_LE(topRow(counted), topRow(before) + 1);
    expectPlayGoesOn(counted);

    // Paused again, Escape ends the game as it does in play.
    pauseWithKey();
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown)) << "Escape ends a paused game";
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
    expectJournalVerifies();
}

// Leaving the window pauses at once; coming back shows the pause, which only
// P ends, with the board as it was when the window was left.
TEST_F(PauseWindowTest, LeavingTheWindowPausesAndComingBackNeverResumes) {
    startGame({"--windowed"});
    const unsigned long gameId = gameWindow().id;
    // Another program's window, clear of the game's; the pointer on the game's.
    const unsigned long other = x->openWindow(700, 500, 200, 150);
    x->movePointer(320, 240);
    chooseMenuEntry(0, wallsShown);

    struct Leaving {
        const char* how;
        std::function<void()> leave;
        std::function<void()> comeBack;
        bool seenWhileAway; // an unmapped window has nothing to show
    };
    const Leaving cases[] = {
        {"another window takes the focus", [&] { x->focus(other); }, [&] { x->focus(gameId); },
         true},
        {"the window is iconified (unmapped)", [&] { x->unmapWindow(gameId); },
         [&] {
             x->mapWindow(gameId);
             x->focusFollowsPointer();
         },
         false},
        {"the window is marked hidden", [&] { x->markHidden(gameId, true); },
         [&] { x->markHidden(gameId, false); }, true},
    };
    for (const Leaving& c : cases) {
        SCOPED_TRACE(c.how);
        dropToAFreshBrick();
        ASSERT_FALSE(HasFatalFailure());
        const Cells before = solidCells(grab());
        c.leave();
        if (c.seenWhileAway) {
            ASSERT_TRUE(waitForShot(pausedShown)) << "leaving the window pauses";
        }
        pause(STILL_MS);
        c.comeBack();
        ASSERT_TRUE(waitForShot(pausedShown)) << "back in the window, the pause shows";
        expectStillPaused();

        const Cells counted = resumeThroughTheCount();
        EXPECT_EQ(counted.size(), before.size()) << "nothing landed while away";
        EXPECT_GE(topRow(counted), topRow(before));
        EXPECT_LE(topRow(counted), topRow(before) + 1) << "the brick fell while away";
        expectPlayGoesOn(counted);
    }
    endGameToMenuAndQuit();
    expectJournalVerifies(); // the window left, as the journal holds it
}

// With pause-when-left off, from the pause screen's last line or from the
// settings file, another window may take the focus and the game goes on.
TEST_F(PauseWindowTest, PauseWhenLeftOffLetsTheGameGoOnWithoutTheFocus) {
    struct Case {
        const char* turnedOff;
        std::string file; // "" for none
        bool onThePauseScreen;
    };
    const Case cases[] = {
        {"on the pause screen", "", true},
        {"in the settings file", "pause-when-left = off\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnedOff);
        freshSettings(c.file);
        startGame({"--windowed"});
        const unsigned long gameId = gameWindow().id;
        const unsigned long other = x->openWindow(700, 500, 200, 150);
        x->movePointer(320, 240);
        chooseMenuEntry(0, wallsShown);
        if (c.onThePauseScreen) {
            pauseWithKey();
            chooseNextLine();
            chooseNextLine();
            ASSERT_TRUE(tapUntilSaved("Right", "pause-when-left", "off"));
            expectPlayGoesOn(resumeThroughTheCount());
        }
        const Cells before = solidCells(grab());
        x->focus(other);
        bool pausedAway = false;
        EXPECT_TRUE(waitForShot([&](const Screenshot& shot) {
            pausedAway = pausedAway || pausedShown(shot);
            return boardShown(shot) && topRow(solidCells(shot)) >= topRow(before) + 2;
        })) << "the brick falls on while the window has no focus";
        EXPECT_FALSE(pausedAway);
        x->focus(gameId);
        endGameToMenuAndQuit();
        EXPECT_EQ(setting("pause-when-left"), "off");
    }
}

// Music and effects at the player's levels, recorded by the disk driver: M
// turns the music off and on on every screen, a pause holds it, a volume
// lowered on the pause screen is heard quieter, and effects at 0 are silent.
TEST_F(PauseWindowTest, MusicKeyTurnsTheMusicOffAndOnAndTheFileCanStartItOff) {
    removeFiles(effectFiles()); // whatever is heard is the music
    struct Case {
        const char* what;
        std::string file;
        bool heardAtStart;
    };
    const Case cases[] = {
        {"no settings file", "", true},
        {"music off in the settings file", "music = off\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshSettings(c.file);
        startGame({}, diskDriver());
        const int end = recordUntil(recorded(), START_SECONDS);
        EXPECT_EQ(peak(0, end) > SILENCE_THRESHOLD, c.heardAtStart) << "from the start";
        const auto onOff = [](bool on) { return on ? "on" : "off"; };
        struct Place {
            const char* screen;
            std::function<void()> reach;
        };
        const Place places[] = {
            {"the menu", [] {}},
            {"a game", [&] { chooseMenuEntry(0, wallsShown); }},
        };
        for (const Place& place : places) {
            SCOPED_TRACE(place.screen);
            place.reach();
            bool on = c.heardAtStart;
            for (int press = 0; press < 2; ++press) {
                on = !on;
                ASSERT_TRUE(tapUntilSaved("m", "music", onOff(on)));
                EXPECT_EQ(heardFromNow(), on);
            }
        }
        endGameToMenuAndQuit();
    }
}

TEST_F(PauseWindowTest, APauseHoldsTheMusicAndALoweredVolumeIsHeardQuieter) {
    removeFiles(effectFiles());
    startGame({}, diskDriver());
    const int start = recorded() + framesOf(SETTLE_SECONDS);
    const int fullEnd = recordUntil(start, LOUDNESS_SECONDS);
    const double full = loudness(start, fullEnd);
    ASSERT_GT(full, SILENCE_THRESHOLD) << "the music plays";

    chooseMenuEntry(0, wallsShown);
    pauseWithKey();
    EXPECT_FALSE(heardFromNow()) << "the music waits in a pause";
    for (int step = 1; step <= LOWERED_MUSIC_STEPS; ++step) {
        ASSERT_TRUE(
            tapUntilSaved("Left", "music-volume", std::to_string(settings::MAX_LEVEL - step)));
    }
    expectPlayGoesOn(resumeThroughTheCount());
    const int from = recorded() + framesOf(SETTLE_SECONDS);
    const int to = recordUntil(from, LOUDNESS_SECONDS);
    const double lowered = loudness(from, to);
    EXPECT_LT(lowered, full * MOST_LOWERED_LOUDNESS) << "full " << full;
    EXPECT_GT(lowered, full * LEAST_LOWERED_LOUDNESS) << "full " << full;
    endGameToMenuAndQuit();
    EXPECT_EQ(setting("music-volume"), std::to_string(settings::MAX_LEVEL - LOWERED_MUSIC_STEPS));
}

// A landing's sound is heard at full effects, and none at 0.
TEST_F(PauseWindowTest, EffectsAtZeroAreSilent) {
    removeFiles({MUSIC_FILE}); // whatever is heard is an effect
    startGame({}, diskDriver());
    chooseMenuEntry(0, wallsShown);
    const int fullFrom = recorded();
    dropToAFreshBrick();
    ASSERT_FALSE(HasFatalFailure());
    const int fullTo = recordUntil(recorded(), SETTLE_SECONDS);
    EXPECT_GT(peak(fullFrom, fullTo), SILENCE_THRESHOLD) << "a landing is heard";

    pauseWithKey();
    chooseNextLine();
    for (int level = settings::MAX_LEVEL - 1; level >= 0; --level) {
        ASSERT_TRUE(tapUntilSaved("Left", "effects-volume", std::to_string(level)));
    }
    expectPlayGoesOn(resumeThroughTheCount());
    const int silentFrom = recorded();
    dropToAFreshBrick();
    ASSERT_FALSE(HasFatalFailure());
    const int silentTo = recordUntil(recorded(), SETTLE_SECONDS);
    EXPECT_LE(peak(silentFrom, silentTo), SILENCE_THRESHOLD) << "effects at 0 are heard";
    endGameToMenuAndQuit();
}

// F11 on every screen switches between the whole screen and a 640 x 480
// window, and the settings file remembers which.
TEST_F(PauseWindowTest, F11SwitchesFullScreenAndWindowOnEveryScreenAndIsSaved) {
    startGame({"--windowed"});
    ASSERT_TRUE(windowSizeBecomes(WINDOW_WIDTH, WINDOW_HEIGHT));
    struct Place {
        const char* screen;
        std::function<void()> reach;
    };
    const Place places[] = {
        {"the menu", [] {}},
        {"a game", [&] { chooseMenuEntry(0, wallsShown); }},
        {"the pause screen", [&] { pauseWithKey(); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.screen);
        place.reach();
        ASSERT_TRUE(tapUntilSaved("F11", "full-screen", "on"));
        EXPECT_TRUE(windowSizeBecomes(SCREEN_WIDTH, SCREEN_HEIGHT));
        ASSERT_TRUE(tapUntilSaved("F11", "full-screen", "off"));
        EXPECT_TRUE(windowSizeBecomes(WINDOW_WIDTH, WINDOW_HEIGHT));
    }
    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    quitFromMenu();
}

TEST_F(PauseWindowTest, TheGameOpensFullScreenOrInAWindowAsTheSettingsSayUnlessWindowed) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string file;
        bool fullScreen;
    };
    const Case cases[] = {
        {"no settings file", {}, "", true},
        {"the file says full screen", {}, "full-screen = on\n", true},
        {"the file says a window", {}, "full-screen = off\n", false},
        {"--windowed over the file's full screen", {"--windowed"}, "full-screen = on\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshSettings(c.file);
        startInItsWindow(c.args);
        EXPECT_TRUE(windowSizeBecomes(c.fullScreen ? SCREEN_WIDTH : WINDOW_WIDTH,
                                      c.fullScreen ? SCREEN_HEIGHT : WINDOW_HEIGHT));
        quitFromMenu();
        EXPECT_EQ(settingsBytes(), c.file) << "starting changes no setting";
    }
}

// A change is in the file as soon as it is made, and the next start goes on
// from it: its own first change writes the file with the first run's too.
TEST_F(PauseWindowTest, AChangeIsSavedAtOnceAndTheNextStartReadsItBack) {
    startGame();
    chooseMenuEntry(0, wallsShown);
    pauseWithKey();
    const std::string lowered = std::to_string(settings::MAX_LEVEL - 1);
    ASSERT_TRUE(tapUntilSaved("Left", "music-volume", lowered));
    const std::map<std::string, std::string> others = {
        {"effects-volume", std::to_string(settings::MAX_LEVEL)},
        {"music", "on"},
        {"full-screen", "on"},
        {"pause-when-left", "on"}};
    for (const auto& [name, value] : others) {
        EXPECT_EQ(setting(name), value) << name << " is saved with the change";
    }
    endGameToMenuAndQuit();

    startGame();
    ASSERT_TRUE(tapUntilSaved("m", "music", "off"));
    EXPECT_EQ(setting("music-volume"), lowered) << "the second start read the first one's";
    quitFromMenu();
}

// A file with a line the game cannot read is said once, by its name and the
// line, and never written over; its good lines still count.
TEST_F(PauseWindowTest, ABrokenSettingsFileIsSaidOnceAndLeftAsItIs) {
    const std::string broken = "# the player's own\nmusic-volume = loud\npause-when-left = off\n";
    writeSettings(broken);
    startGame({"--windowed"});
    const unsigned long other = x->openWindow(700, 500, 200, 150);
    x->movePointer(320, 240);
    const std::vector<std::string> problems =
        linesStartingWith(game->standardOutput(), settingsPath() + ":");
    ASSERT_EQ(problems.size(), 1u) << game->standardOutput();
    EXPECT_EQ(problems[0].rfind(settingsPath() + ":2: ", 0), 0u) << problems[0];

    chooseMenuEntry(0, wallsShown);
    // The good line counts: leaving the window does not pause.
    const Cells before = solidCells(grab());
    x->focus(other);
    EXPECT_TRUE(waitForShot([&](const Screenshot& shot) {
        return boardShown(shot) && topRow(solidCells(shot)) >= topRow(before) + 2;
    })) << "pause-when-left = off was not read";
    x->focusFollowsPointer();

    // Changes on the pause screen and by the keys stay in this run.
    pauseWithKey();
    tap("Left");
    tap("m");
    tap("m");
    expectPlayGoesOn(resumeThroughTheCount());
    endGameToMenuAndQuit();
    EXPECT_EQ(settingsBytes(), broken) << "the player's file was written over";
    const std::vector<std::string> said = linesStartingWith(game->standardOutput(), settingsPath());
    EXPECT_LE(said.size(), 2u) << "one line for the file, at most one for the changes kept:\n"
                               << game->standardOutput();
}

// Settings that cannot be read or saved are said, each thing once; the game
// plays on with the changes for this run and quits as always.
TEST_F(PauseWindowTest, SettingsThatCannotBeSavedAreSaidAndTheGamePlaysOn) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        GameProcess::Environment environment;
        std::string path;
    };
    const std::string blocked = "a file where the game's folder goes";
    const Case cases[] = {
        {"a file in place of the zorblax folder",
         [&] {
             fs::create_directories(configFolder());
             folder.writeBytes(".config/zorblax", blocked);
         },
         {},
         settingsPath()},
        // No one may make a folder there, root included.
        {"a configuration folder no one may write",
         [] {},
         {{"XDG_CONFIG_HOME", "/proc"}},
         std::string("/proc/") + SETTINGS_IN_CONFIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(configFolder());
        c.prepare();
        startGame({}, c.environment);
        tap("m");
        chooseMenuEntry(0, wallsShown);
        pauseWithKey();
        tap("Left");
        tap("m");
        expectPlayGoesOn(resumeThroughTheCount());
        endGameToMenuAndQuit();
        const std::vector<std::string> said = linesStartingWith(game->standardOutput(), c.path);
        EXPECT_FALSE(said.empty()) << "the settings are lost without a word:\n"
                                   << game->standardOutput();
        EXPECT_EQ(std::set<std::string>(said.begin(), said.end()).size(), said.size())
            << "a line said again:\n"
            << game->standardOutput();
        if (c.environment.empty()) {
            EXPECT_EQ(folder.readBytes(".config/zorblax"), blocked);
        }
    }
}

} // namespace
