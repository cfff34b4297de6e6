// A scripted player that records a journal of a whole run of the real game:
// the game linked with this file as its key, clock and sleep back end in place
// of the X11 one. The clock is its own and moves by fixed steps, so the run is
// the same on every machine; the keys come from the screen the game is on and,
// in a game, from the grid: each brick is placed where placement.h says.
//
//   journal_bot rows|four|pause|watch JOURNAL [GLUT options]
//
// rows: clears rows until ROW_GOAL are gone; four: keeps a well for an upright
// I until one landing clears four rows; pause: plays as rows, but pauses with
// the pause key mid-fall and changes every line of the pause screen, then
// leaves the window (as a window system would tell) and comes back. Each then
// stacks bricks until the game ends, types a name into the table and quits
// from the menu. watch: plays as rows, then, before quitting, opens the
// high-score table, watches its own game kept there (twice as fast, paused
// once, back to its pace) and leaves the table.
// With JOURNAL_BOT_RUN_SECONDS=S it plays on instead, game after game, until its
// clock has run S seconds, then stacks to the top and quits: a long run to time.
#include "placement.h"

#include "app/shell.h"
#include "game/game_random.h"
#include "game/game_runner.h"
#include "platform/input_screen.h"
#include "platform/keys/key_focus.h"
#include "platform/keys/live_controls.h"
#include "platform/keys/live_input.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/watch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Each clock reading is this much later than the one before (about two
// readings per frame in a game, so a frame takes what it takes on a display).
constexpr std::uint32_t TICK_STEP_MS = 8;
constexpr std::uint32_t CLOCK_START_MS = 5000;
// A scripted key is pressed this long after the screen opens and after the
// previous one: longer than every screen's key guard.
constexpr std::uint32_t SCREEN_PAUSE_MS = 600;
constexpr std::uint32_t KEY_GAP_MS = 200;
// The still screens read no clock: Space goes down after this many key polls.
constexpr int STILL_SCREEN_POLLS = 60;
// The pause screen reads the clock only for a key that is down: each of its
// polls moves the clock on, about a frame's worth per frame of polls.
constexpr std::uint32_t PAUSE_POLL_MS = 2;

constexpr int ROW_GOAL = 6;
constexpr int ROWS_FOR_FOUR_CLEAR = 4;
constexpr int POINTS_PER_ROW = 100;
// Seeds tried when a game starts, and the bricks a tried game may take.
constexpr std::uint32_t SEEDS_TRIED = 3000;
constexpr int BRICK_BUDGET = 40;

enum class Goal { Rows, FourRows };

Goal goal = Goal::Rows;
// The pause run: when its two pauses come, after the game starts, and what
// the player does on the pause screen each time. The first goes through every
// line and the music key; the second puts the levels back.
bool withPauses = false;
constexpr std::uint32_t PAUSE_KEY_AFTER_MS = 3000;
constexpr std::uint32_t WINDOW_LEFT_AFTER_MS = 9000;
const std::initializer_list<int> FIRST_PAUSE_KEYS = {
    VK_DOWN, VK_LEFT, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_UP, VK_UP, VK_LEFT, VK_M, VK_M, VK_PAUSE};
const std::initializer_list<int> SECOND_PAUSE_KEYS = {VK_RIGHT, VK_DOWN, VK_RIGHT, VK_PAUSE};
std::uint32_t gameStartedAt = 0;
int pausesMade = 0;
// The watch run: the menu's second visit opens the table, whose Down and
// Return watch the game the first visit kept; the viewer's keys come while
// it plays; then the table is left. The viewer's keys are polled with the
// watching screen set for the poll alone (viewerPolling).
bool withWatch = false;
const std::initializer_list<int> TABLE_KEYS = {VK_TABLE_DOWN, VK_TABLE_WATCH};
const std::initializer_list<int> VIEWER_KEYS = {VK_RIGHT, VK_PAUSE, VK_PAUSE, VK_LEFT};
bool viewerPolling = false;
bool watchSeen = false;
std::deque<int> viewerScript;
std::uint32_t nextViewerPressAt = 0;
// 0: one game to the goal; else the length of the run by the bot's clock.
std::uint32_t runMs = 0;
InputScreen screen = InputScreen::Menu;
bool screenOpened = false;
int menuVisits = 0;

std::uint32_t clockMs = CLOCK_START_MS;
bool seedChosen = false;
std::uint32_t chosenSeed = 0;

std::deque<int> script;
std::uint32_t nextPressAt = 0;
int stillScreenPolls = 0;

int lastSeenScore = 0;
int rowsCleared = 0;
bool goalReached = false;
Field plannedField;
BrickKind plannedKind = BRICK_I;
Placement plan;

bool isDue(std::uint32_t at) {
    return clockMs - at < 0x80000000u;
}

bool longRunOn() {
    return runMs != 0 && !isDue(CLOCK_START_MS + runMs);
}

// Whether to stop clearing rows and stack bricks until the game ends.
bool stackToTop() {
    return runMs == 0 ? goalReached : !longRunOn();
}

void loadScript(std::initializer_list<int> keys) {
    script.assign(keys);
    nextPressAt = clockMs + SCREEN_PAUSE_MS;
}

// The name "bot": each letter starts at 'a' and Up goes one letter on.
std::deque<int> nameKeys() {
    std::deque<int> keys;
    const std::string name = "bot";
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0) {
            keys.push_back(VK_RIGHT);
        }
        keys.insert(keys.end(), static_cast<std::size_t>(name[i] - 'a'), VK_UP);
    }
    keys.push_back(VK_RETURN);
    return keys;
}

Field emptyField() {
    // The game's walls: the left and right columns and the bottom row.
    Field field;
    field.rows = GAME_ROWS;
    field.columns = GAME_COLUMNS;
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            field.blocked.push_back(row == GAME_ROWS - 1 || column == 0 ||
                                    column == GAME_COLUMNS - 1);
        }
    }
    return field;
}

PlayStyle style() {
    return goal == Goal::FourRows ? PlayStyle::Well : PlayStyle::Clear;
}

bool goalMet(int cleared, int totalCleared) {
    return goal == Goal::FourRows ? cleared >= ROWS_FOR_FOUR_CLEAR : totalCleared >= ROW_GOAL;
}

// The bricks a game from this seed takes to reach the goal, played as the bot
// plays it; BRICK_BUDGET + 1 when it does not within the budget.
int bricksToGoal(std::uint32_t seed) {
    seedGameRandom(seed);
    Field field = emptyField();
    int total = 0;
    for (int bricks = 1; bricks <= BRICK_BUDGET; ++bricks) {
        const auto kind = static_cast<BrickKind>(nextGameRandom() % BRICK_KIND_COUNT);
        if (!fits(field, spawnPlace(kind, field.columns))) {
            break;
        }
        const Placement placement = choosePlacement(field, kind, style());
        if (!placement.found) {
            break;
        }
        const int cleared = settle(field, kind, placement);
        total += cleared;
        if (goalMet(cleared, total)) {
            return bricks;
        }
    }
    return BRICK_BUDGET + 1;
}

// The game seeds its bricks from the clock as it starts: the next reading is
// the first seed from now on whose game reaches the goal soonest.
void chooseSeed() {
    std::uint32_t best = clockMs + TICK_STEP_MS;
    int fewest = BRICK_BUDGET + 1;
    for (std::uint32_t seed = best; seed < clockMs + TICK_STEP_MS + SEEDS_TRIED; ++seed) {
        const int bricks = bricksToGoal(seed);
        if (bricks < fewest) {
            fewest = bricks;
            best = seed;
        }
    }
    std::fprintf(stderr, "journal_bot: seed %u, goal in %d bricks as planned\n", best, fewest);
    seedChosen = true;
    chosenSeed = best;
}

// Rows removed at one landing from the points it scored: 100, 300, 600, 1000.
int rowsForPoints(int points) {
    int rows = 0;
    for (int scored = 0; scored < points; scored += (rows + 1) * POINTS_PER_ROW) {
        ++rows;
    }
    return rows;
}

void noteScore(Game& game) {
    const int score = game.getScore();
    if (score == lastSeenScore) {
        return;
    }
    const int cleared = rowsForPoints(score - lastSeenScore);
    rowsCleared += cleared;
    std::fprintf(stderr, "journal_bot: cleared %d row%s at one landing: +%d, score %d\n", cleared,
                 cleared == 1 ? "" : "s", score - lastSeenScore, score);
    lastSeenScore = score;
    if (!goalReached && goalMet(cleared, rowsCleared)) {
        goalReached = true;
        std::fprintf(stderr, "journal_bot: goal reached; stacking to the top\n");
    }
}

// The brick key to hold now: turn, slide, then drop to the planned place.
int brickKey() {
    Game* game = gameRunner.currentGame();
    if (game == nullptr || game->fallingBrick() == nullptr) {
        return 0;
    }
    noteScore(*game);
    if (stackToTop()) {
        return VK_DOWN;
    }
    BrickPlace place;
    if (!readPlace(*game->fallingBrick(), game->getColumns(), place)) {
        return 0;
    }
    const Field field = Field::fromGrid(game->getGrid(), game->getRows(), game->getColumns());
    if (field.blocked != plannedField.blocked || place.kind != plannedKind) {
        plannedField = field;
        plannedKind = place.kind;
        plan = choosePlacement(field, place.kind, style());
    }
    if (!plan.found) {
        return VK_DOWN;
    }
    if (place.rotation != plan.rotation) {
        BrickPlace turned = place;
        turned.rotation = (place.rotation + 1) % brickShape(place.kind).stateCount;
        return fits(field, turned) ? VK_MENU : 0; // blocked: wait for the next fall
    }
    if (place.column != plan.column) {
        return place.column < plan.column ? VK_RIGHT : VK_LEFT;
    }
    return VK_DOWN;
}

// The pause run's two pauses, each answered once: the pause key, then the
// window left, which (as the real key back end does) counts only while the
// settings let leaving the window pause a game.
bool pauseDue(int virtualKey) {
    if (!withPauses || stackToTop()) {
        return false;
    }
    if (virtualKey == VK_PAUSE && pausesMade == 0 && isDue(gameStartedAt + PAUSE_KEY_AFTER_MS)) {
        pausesMade = 1;
        return true;
    }
    if (virtualKey == VK_WINDOW_LEFT && pausesMade == 1 &&
        isDue(gameStartedAt + WINDOW_LEFT_AFTER_MS) && settings::current().pauseWhenLeft) {
        pausesMade = 2;
        return true;
    }
    return false;
}

bool scriptedKeyDue() {
    return !script.empty() && isDue(nextPressAt);
}

bool scriptedKeyDown(int virtualKey) {
    if (!scriptedKeyDue() || script.front() != virtualKey) {
        return false;
    }
    script.pop_front();
    nextPressAt = clockMs + KEY_GAP_MS;
    return true;
}

// Any input is down while the bot holds a key, asked without pressing it:
// the scripted key due, the brick key, Space on a still screen once due.
bool anyKeyHeld() {
    switch (screen) {
    case InputScreen::Menu:
    case InputScreen::NameEntry:
    case InputScreen::Pause:
        return scriptedKeyDue();
    case InputScreen::Game:
        return brickKey() != 0;
    case InputScreen::ScoreScreen:
        return stillScreenPolls > STILL_SCREEN_POLLS;
    case InputScreen::Watching:
        break;
    }
    return false;
}

// The viewer's keys: each scripted one pressed for one poll, KEY_GAP_MS apart
// by the clock the watch's pace reads.
bool viewerKeyDown(int virtualKey) {
    watchSeen = true;
    // A paused watch reads no clock: its polls move it on, as the pause screen's do.
    clockMs += PAUSE_POLL_MS;
    if (viewerScript.empty() || !isDue(nextViewerPressAt) || viewerScript.front() != virtualKey) {
        return false;
    }
    viewerScript.pop_front();
    nextViewerPressAt = clockMs + 4 * KEY_GAP_MS;
    return true;
}

// The table of the watch run's second menu visit: its keys until the watch
// starts, then, back from it, the space bar as on any still screen.
bool tableKeyDown(int virtualKey) {
    if (!watchSeen) {
        // The table reads the clock only for a key that is down.
        clockMs += PAUSE_POLL_MS;
        return virtualKey != VK_SPACE && scriptedKeyDown(virtualKey);
    }
    return virtualKey == VK_SPACE && ++stillScreenPolls > STILL_SCREEN_POLLS;
}

} // namespace

std::uint16_t liveKeyState(int virtualKey) {
    if (viewerPolling) {
        return viewerKeyDown(virtualKey) ? KEY_DOWN_BIT : 0;
    }
    const bool watchTable = withWatch && menuVisits == 2 && screen == InputScreen::ScoreScreen;
    if (watchTable) {
        return tableKeyDown(virtualKey) ? KEY_DOWN_BIT : 0;
    }
    // The bot never waits for a demo, and scrolls no other table.
    if (virtualKey == VK_DEMO || virtualKey == VK_TABLE_UP || virtualKey == VK_TABLE_DOWN ||
        virtualKey == VK_TABLE_WATCH) {
        return 0;
    }
    if (virtualKey == VK_ANY_INPUT) {
        return anyKeyHeld() ? KEY_DOWN_BIT : 0;
    }
    bool down = false;
    switch (screen) {
    case InputScreen::Menu:
    case InputScreen::NameEntry:
        down = scriptedKeyDown(virtualKey);
        break;
    case InputScreen::Game:
        if (virtualKey == VK_PAUSE || virtualKey == VK_WINDOW_LEFT) {
            down = pauseDue(virtualKey);
            break;
        }
        down = virtualKey != VK_ESCAPE && virtualKey != VK_SPACE && virtualKey == brickKey();
        break;
    case InputScreen::Pause:
        clockMs += PAUSE_POLL_MS;
        down = scriptedKeyDown(virtualKey);
        break;
    case InputScreen::ScoreScreen:
        down = virtualKey == VK_SPACE && ++stillScreenPolls > STILL_SCREEN_POLLS;
        break;
    case InputScreen::Watching: // the bot watches nothing
        break;
    }
    return down ? KEY_DOWN_BIT : 0;
}

std::uint32_t liveTickCount() {
    if (seedChosen) {
        seedChosen = false;
        clockMs = chosenSeed;
    } else {
        clockMs += TICK_STEP_MS;
    }
    return clockMs;
}

void liveSleep(std::uint32_t milliseconds) {
    clockMs += milliseconds;
}

InputScreen currentInputScreen() {
    return screen;
}

void setInputScreen(InputScreen newScreen) {
    // The viewer's polls set the watching screen for one poll and then the
    // screen before it again; the watched run's own screens are its journal's.
    if (newScreen == InputScreen::Watching) {
        viewerPolling = true;
        return;
    }
    if (viewerPolling) {
        viewerPolling = false;
        return;
    }
    if (watch::active()) {
        return;
    }
    // Back from a pause is the same game going on.
    const bool resumed = screen == InputScreen::Pause && newScreen == InputScreen::Game;
    const bool opened = !resumed && (!screenOpened || newScreen != screen);
    screen = newScreen;
    screenOpened = true;
    if (!opened) {
        return;
    }
    switch (newScreen) {
    case InputScreen::Menu:
        // Play is highlighted at first; Quit is three entries below it.
        if (menuVisits++ == 0 || longRunOn()) {
            loadScript({VK_RETURN});
        } else if (withWatch && menuVisits == 2) {
            loadScript({VK_DOWN, VK_RETURN});
        } else if (withWatch) {
            // Back from the table, whose entry the highlight stays on.
            loadScript({VK_DOWN, VK_DOWN, VK_RETURN});
        } else {
            loadScript({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        }
        break;
    case InputScreen::Game:
        lastSeenScore = 0;
        rowsCleared = 0;
        goalReached = false;
        plannedField = Field();
        chooseSeed();
        gameStartedAt = clockMs;
        pausesMade = 0;
        break;
    case InputScreen::Pause:
        std::fprintf(stderr, "journal_bot: paused by %s\n",
                     pausesMade == 1 ? "the pause key" : "leaving the window");
        loadScript(pausesMade == 1 ? FIRST_PAUSE_KEYS : SECOND_PAUSE_KEYS);
        break;
    case InputScreen::NameEntry:
        script = nameKeys();
        nextPressAt = clockMs + SCREEN_PAUSE_MS;
        break;
    case InputScreen::ScoreScreen:
        stillScreenPolls = 0;
        if (withWatch && menuVisits == 2) {
            loadScript(TABLE_KEYS);
            viewerScript.assign(VIEWER_KEYS);
            nextViewerPressAt = 0;
        }
        break;
    case InputScreen::Watching:
        break;
    }
}

void rumblePads() {}

namespace keyFocus {
void setGameWindow(unsigned long) {}
void setGameDisplay(const char*) {}
} // namespace keyFocus

int main(int argc, char** argv) {
    const bool knownGoal =
        argc >= 3 && (std::strcmp(argv[1], "rows") == 0 || std::strcmp(argv[1], "four") == 0 ||
                      std::strcmp(argv[1], "pause") == 0 || std::strcmp(argv[1], "watch") == 0);
    if (!knownGoal) {
        std::fprintf(stderr, "usage: %s rows|four|pause|watch JOURNAL [GLUT options]\n", argv[0]);
        return EXIT_FAILURE;
    }
    goal = std::strcmp(argv[1], "four") == 0 ? Goal::FourRows : Goal::Rows;
    withPauses = std::strcmp(argv[1], "pause") == 0;
    withWatch = std::strcmp(argv[1], "watch") == 0;
    if (const char* seconds = std::getenv("JOURNAL_BOT_RUN_SECONDS")) {
        runMs = static_cast<std::uint32_t>(std::strtoul(seconds, nullptr, 10)) * 1000u;
    }
    std::vector<char*> args = {argv[0], const_cast<char*>("--record"), argv[2],
                               const_cast<char*>("--windowed")};
    for (int i = 3; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    // Quitting leaves through exit(), as in the game's own main.
    std::exit(runZorblax(static_cast<int>(args.size()) - 1, args.data()));
}
