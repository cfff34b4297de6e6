// What the real-window tests share: reading the game's screens from screenshots,
// and a fixture that starts the game in a private X server and plays it with
// XTEST keys, tapping again when a busy machine's slow frame missed a key.
#pragma once

#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The players' screen; a test may ask for another size, and every check below
// reads the size from the screenshot it looks at.
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
// The overlay's units, stretched over the whole picture.
constexpr int OVERLAY_WIDTH = 640;
constexpr int OVERLAY_HEIGHT = 480;
constexpr int START_TIMEOUT_MS = 30000;
constexpr int GAME_TIMEOUT_MS = 180000;
constexpr int SCREEN_TIMEOUT_MS = 20000;
// Shorter than the key guards (KEY_GUARD_MS) of the menu and the name entry, so a tap
// is taken at most once, and long enough for several frames to see the key.
constexpr int TAP_MS = 100;

constexpr int BOARD_ROWS = 21;
constexpr int BOARD_COLUMNS = 12;
constexpr int FLOOR_ROW = BOARD_ROWS - 1;

using Cell = std::pair<int, int>; // row, column
using Cells = std::set<Cell>;
using ScreenCheck = std::function<bool(const Screenshot&)>;

void pause(int milliseconds);

// Where the game draws: the largest 4:3 area centred on the screenshot, with
// black bars beside or above and below it on other shapes. The checks below
// look inside it.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PictureArea pictureOf(const Screenshot& shot);
// Nothing lit outside pictureOf(shot).
bool barsBlack(const Screenshot& shot);

// The occupied playable cells as the screen shows them, by where the game's
// projection puts each cell's cube.
Cells occupiedCells(const Screenshot& shot);
bool wallsShown(const Screenshot& shot);
// The same in a picture drawn over the given area (a stretched one).
bool wallsShownIn(const Screenshot& shot, const PictureArea& picture);
// The cells moved so that the top-left of their bounding box is (0, 0).
Cells normalised(const Cells& cells);
int leftmostColumn(const Cells& cells);

// Lit pixels in a rectangle given in the overlay's units.
int overlayInk(const Screenshot& shot, int x0, int y0, int x1, int y1);

// The playable cells a cube of the blocks' first look fills: all of the
// cell's middle lit and red, as no text drawn over the field ever is. The
// cubes of occupiedCells, text or not.
Cells solidCells(const Screenshot& shot);
// The share of the playable cells' area that is lit: cubes, or text over them.
double fieldInkShare(const Screenshot& shot);
// The next brick turning in the black box under NEXT.
bool previewShown(const Screenshot& shot);
// Digits in the black box under SCORE.
bool scoreShown(const Screenshot& shot);
// Pixels of the black box under NEXT that differ between two pictures of the
// same size: the next brick turns a little on every frame of play.
int previewChange(const Screenshot& before, const Screenshot& after);

bool menuShown(const Screenshot& shot);
bool textScreenShown(const Screenshot& shot);
bool nameEntryShown(const Screenshot& shot);

constexpr int NO_ENTRY = -1;
// The menu entry beside which the chrome tori spin, or NO_ENTRY.
int highlightedEntry(const Screenshot& shot);

// The journal every run keeps of itself, in the game's folder.
constexpr const char* LAST_RUN = "last-run.zbj";
// One of the committed journals of tests/journals/, by its file name.
std::string committedJournal(const std::string& name);

// High-score files: ten entries of a little-endian score and a 16-byte name.
constexpr int TABLE_BYTES = 200;
constexpr int ENTRY_BYTES = 20;
constexpr int NAME_OFFSET = 4;
constexpr int NAME_BYTES = 16;
// One entry; a shorter name is padded with zero bytes.
std::string entryBytes(std::int32_t score, const std::string& name);
std::string defaultTable();
// Every score below zero, names empty: any finished game enters at place 0.
std::string tableAllBelowZero();

// No sanitizer or runtime report on the game's standard error.
void expectCleanStandardError(const GameProcess& game);

class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest() = default;
    PlayerTest(int screenWidth, int screenHeight) : server{screenWidth, screenHeight} {}

    void SetUp() override;

    // Starts the game in the folder and waits for its menu. With --windowed,
    // the screenshots the checks see are of the game's window alone.
    void startGame(const std::vector<std::string>& args = {},
                   const GameProcess::Environment& environment = {});
    // Starts the game and returns once it has ended (for files it cannot read).
    void runUntilExit(const std::vector<std::string>& args = {});

    // The screen, or the game's window when it plays in one.
    Screenshot grab();
    // Waits for the screen to show something; on failure keeps the last
    // screenshot for a look and says where.
    bool waitForShot(const ScreenCheck& shown, int timeoutMs = SCREEN_TIMEOUT_MS);
    // Keys are polled once a frame: tap again until the screen shows the effect.
    bool tapUntil(const char* key, int holdMs, const ScreenCheck& effect);
    // A tap held long enough to be seen, then a pause past every key guard.
    void tap(const char* key, int holdMs = TAP_MS);
    // Moves the highlight to the entry one step at a time and chooses it.
    void chooseMenuEntry(int entry, const ScreenCheck& leadsTo);
    void quitFromMenu();
    // Drops bricks in pushes of Down until the stack is high, then lets gravity
    // end the game.
    void stackToTheTop();
    bool outputHas(const std::string& text);

    int failedShots = 0;
    bool shotsOfGameWindow = false;
    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    GameFolder folder;
    std::unique_ptr<GameProcess> game;
    std::unique_ptr<XSession> x;
};
