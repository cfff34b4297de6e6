// A whole run of the game as a player plays it, through the real window with
// XTEST keys and no hooks in the program: menu, a game stacked to the top, the
// screens after it, the high-score table, the credits and quitting.
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_TIMEOUT_MS = 30000;
constexpr int GAME_TIMEOUT_MS = 180000;
constexpr int SCREEN_TIMEOUT_MS = 20000;
constexpr int TAP_ATTEMPTS = 4;
constexpr int TAP_EFFECT_TIMEOUT_MS = 3000;

constexpr int ROWS = 21;
constexpr int COLUMNS = 12;
constexpr double BOARD_X = -1.11;
constexpr double BOARD_Y = 1.95;
constexpr double BOARD_Z = -5.0;
constexpr double PITCH = 0.2;
constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double PI = 3.14159265358979323846;

// The overlay's 640 x 480 units are stretched over the screen.
constexpr double OVERLAY_SCALE_X = SCREEN_WIDTH / 640.0;
constexpr double OVERLAY_SCALE_Y = SCREEN_HEIGHT / 480.0;

using Cell = std::pair<int, int>; // row, column
using Cells = std::set<Cell>;

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Where a cell's cube is centred on screen, by the game's projection.
std::pair<int, int> cellOnScreen(int row, int column) {
    const double focal = 1.0 / std::tan(FIELD_OF_VIEW_DEGREES / 2.0 * PI / 180.0);
    const double x = BOARD_X + column * PITCH;
    const double y = BOARD_Y - row * PITCH;
    const double ndcX = focal * x / -BOARD_Z;
    const double ndcY = focal * y / -BOARD_Z;
    return {static_cast<int>(std::lround((ndcX + 1.0) / 2.0 * SCREEN_WIDTH)),
            static_cast<int>(std::lround((1.0 - ndcY) / 2.0 * SCREEN_HEIGHT))};
}

bool cubeAt(const Screenshot& shot, int row, int column) {
    const auto [x, y] = cellOnScreen(row, column);
    const Rgb c = shot.average(x, y, 3);
    return c.r + c.g + c.b > 90;
}

// The occupied playable cells, as the screen shows them.
Cells occupiedCells(const Screenshot& shot) {
    Cells cells;
    for (int row = 0; row < ROWS - 1; ++row) {
        for (int column = 1; column < COLUMNS - 1; ++column) {
            if (cubeAt(shot, row, column)) {
                cells.insert({row, column});
            }
        }
    }
    return cells;
}

bool wallsShown(const Screenshot& shot) {
    for (int row = 0; row < ROWS; ++row) {
        if (!cubeAt(shot, row, 0) || !cubeAt(shot, row, COLUMNS - 1)) {
            return false;
        }
    }
    return true;
}

// Moves the cells so that the top-left of their bounding box is (0, 0).
Cells normalised(const Cells& cells) {
    int top = ROWS;
    int left = COLUMNS;
    for (const Cell& c : cells) {
        top = std::min(top, c.first);
        left = std::min(left, c.second);
    }
    Cells moved;
    for (const Cell& c : cells) {
        moved.insert({c.first - top, c.second - left});
    }
    return moved;
}

int leftmostColumn(const Cells& cells) {
    int left = COLUMNS;
    for (const Cell& c : cells) {
        left = std::min(left, c.second);
    }
    return left;
}

// Lit pixels in a rectangle given in overlay units; the text is white, or the
// cursor's colour, on black.
int overlayInk(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    return shot.litPixels(static_cast<int>(x0 * OVERLAY_SCALE_X), static_cast<int>(y0 * OVERLAY_SCALE_Y),
                          static_cast<int>(x1 * OVERLAY_SCALE_X), static_cast<int>(y1 * OVERLAY_SCALE_Y),
                          90);
}

bool nameEntryShown(const Screenshot& shot) {
    return overlayInk(shot, 180, 0, 420, 30) > 200 && overlayInk(shot, 0, 120, 400, 150) > 200;
}

// The menu picture is a bright purple scene across the whole screen.
bool menuShown(const Screenshot& shot) {
    const Rgb middle = shot.average(SCREEN_WIDTH / 2, SCREEN_HEIGHT * 9 / 10, 20);
    const Rgb side = shot.average(SCREEN_WIDTH / 20, SCREEN_HEIGHT / 2, 10);
    return middle.b > 60 && middle.b > middle.g && side.b > 40;
}

// The chrome tori spin beside the highlighted entry: where they are, the dark
// purple picture turns grey, which shows most in the green channel. Screen rows
// of the four entries' centres and the left torus's column.
constexpr int ENTRY_ROWS[] = {262, 384, 502, 621};
constexpr int TORUS_COLUMN = 145;
constexpr int NO_ENTRY = -1;

int highlightedEntry(const Screenshot& shot) {
    int found = NO_ENTRY;
    for (int entry = 0; entry < 4; ++entry) {
        const Rgb torus = shot.average(TORUS_COLUMN, ENTRY_ROWS[entry], 30);
        if (torus.g > 40) {
            if (found != NO_ENTRY) {
                return NO_ENTRY; // two at once: not the menu as we know it
            }
            found = entry;
        }
    }
    return found;
}

// The text screens are white text on black: most of the screen is black.
bool textScreenShown(const Screenshot& shot) {
    return shot.litPixels(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 30) < SCREEN_WIDTH * SCREEN_HEIGHT / 5;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        result.push_back(line);
    }
    return result;
}

void putScore(std::string& table, int index, std::int32_t score, const char* name) {
    const std::size_t at = static_cast<std::size_t>(index) * 20;
    for (int b = 0; b < 4; ++b) {
        table[at + b] = static_cast<char>((static_cast<std::uint32_t>(score) >> (8 * b)) & 0xFF);
    }
    std::memset(&table[at + 4], 0, 16);
    std::memcpy(&table[at + 4], name, std::min<std::size_t>(16, std::strlen(name)));
}

std::string defaultTable() {
    std::string table(200, '\0');
    const std::pair<int, const char*> entries[] = {
        {500, "Code By quorlip"}, {500, "gfx by brumox  "}, {500, "snds by fleevo"},
        {500, "plundak, quorlip"}, {400, "this game beats"}, {400, "your saturday  "},
        {400, "moviestar by a "}, {400, "   longshoot   "}, {400, "aaaaaaaaaaaaaaa"},
        {100, "yeah           "}};
    for (int i = 0; i < 10; ++i) {
        putScore(table, i, entries[i].first, entries[i].second);
    }
    return table;
}

class WholeGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        folder.remove("data.dat");
    }

    void startGame() {
        game = std::make_unique<GameProcess>(server.display(), folder);
        x = std::make_unique<XSession>(server.display());
        ASSERT_TRUE(x->connected());
        ASSERT_TRUE(waitForScreen(menuShown, START_TIMEOUT_MS))
            << "no menu; stdout: " << game->standardOutput() << " stderr: " << game->standardError();
    }

    // Waits for the screen to show something; on failure keeps the last
    // screenshot for a look.
    bool waitForShot(const std::function<bool(const Screenshot&)>& shown, int timeoutMs) {
        Screenshot last = x->grabScreen();
        const bool appeared = waitUntil(
            [&] {
                last = x->grabScreen();
                return shown(last);
            },
            timeoutMs, 50);
        if (!appeared) {
            const std::string path = ::testing::TempDir() + "zorblax-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                     "-" + std::to_string(++failedShots) + ".ppm";
            last.savePpm(path);
            ADD_FAILURE() << "not on screen in time; last screenshot in " << path;
        }
        return appeared;
    }

    bool waitForScreen(bool (*shown)(const Screenshot&), int timeoutMs) {
        return waitForShot(shown, timeoutMs);
    }

    // Keys are polled once a frame, and a frame can be slow on a busy machine:
    // tap again until the screen shows the key's effect.
    bool tapUntil(const char* key, int holdMs, const std::function<bool(const Screenshot&)>& effect) {
        for (int attempt = 0; attempt < TAP_ATTEMPTS; ++attempt) {
            x->tap(key, holdMs);
            if (waitUntil([&] { return effect(x->grabScreen()); }, TAP_EFFECT_TIMEOUT_MS, 50)) {
                pause(200);
                return true;
            }
        }
        return waitForShot(effect, TAP_EFFECT_TIMEOUT_MS);
    }

    // Moves the menu's highlight to the entry (one step per tap, short of the
    // menu's key guard) and chooses it.
    void chooseMenuEntry(int entry, bool (*leadsTo)(const Screenshot&)) {
        int from = NO_ENTRY;
        ASSERT_TRUE(waitForShot(
            [&](const Screenshot& shot) {
                from = highlightedEntry(shot);
                return from != NO_ENTRY;
            },
            SCREEN_TIMEOUT_MS))
            << "the menu shows its highlight";
        for (int step = 0; step < 4 && from != entry; ++step, from = (from + 1) % 4) {
            ASSERT_TRUE(tapUntil("Down", 100, [&](const Screenshot& shot) {
                return highlightedEntry(shot) == (from + 1) % 4;
            }));
        }
        ASSERT_EQ(highlightedEntry(x->grabScreen()), entry);
        ASSERT_TRUE(tapUntil("Return", 100, leadsTo));
    }

    bool outputHas(const std::string& text) {
        return game->standardOutput().find(text) != std::string::npos;
    }

    void tap(const char* key, int holdMs = 60) {
        x->tap(key, holdMs);
        pause(200); // past every key guard before the next tap
    }

    // Drops bricks in short pushes of Down until the game ends. Each push is
    // shorter than name entry's first key guard, so no push reaches it.
    void stackToTheTop() {
        const bool ended = waitUntil(
            [&] {
                x->tap("Down", 110);
                return outputHas("thank you for playing!");
            },
            GAME_TIMEOUT_MS, 30);
        ASSERT_TRUE(ended) << game->standardOutput();
    }

    // The three font lines, then the game's end lines.
    void expectConsoleOfOneGame() {
        const std::vector<std::string> out = lines(game->standardOutput());
        ASSERT_GE(out.size(), 4u) << game->standardOutput();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i].rfind("TileFile ", 0), 0u) << out[i];
        }
        std::size_t next = 3;
        if (out[next] == "You scored 0") {
            ++next; // the last brick could not leave its spawn place
        }
        ASSERT_LT(next, out.size());
        EXPECT_EQ(out[next], "thank you for playing!");
        EXPECT_EQ(out.size(), next + 1) << game->standardOutput();
    }

    void quitFromMenu() {
        chooseMenuEntry(3, [](const Screenshot&) { return true; });
        ASSERT_TRUE(game->waitForExit(SCREEN_TIMEOUT_MS));
        EXPECT_TRUE(game->result().exited);
        EXPECT_EQ(game->result().status, 0);
        EXPECT_EQ(game->standardError().find("runtime error"), std::string::npos);
        EXPECT_EQ(game->standardError().find("Sanitizer"), std::string::npos);
    }

    int failedShots = 0;
    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    GameFolder folder;
    std::unique_ptr<GameProcess> game;
    std::unique_ptr<XSession> x;
};

TEST_F(WholeGameTest, FirstRunPlaysAGameToTheTopAndShowsGameOver) {
    startGame();
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable()) << "the first run writes the default table";

    chooseMenuEntry(0, wallsShown);
    Screenshot shot = x->grabScreen();
    ASSERT_TRUE(waitForShot(
        [&](const Screenshot& seen) {
            shot = seen;
            return wallsShown(seen) && occupiedCells(seen).size() == 4;
        },
        SCREEN_TIMEOUT_MS))
        << "the game shows its walls and the falling brick";

    // The screen shows the game's state: one brick of four cells at the top,
    // which moves one column left on Left.
    const Cells spawned = occupiedCells(shot);
    for (const Cell& cell : spawned) {
        EXPECT_LE(cell.first, 4) << "the first brick starts at the top";
    }
    Cells moved;
    ASSERT_TRUE(tapUntil("Left", 50, [&](const Screenshot& seen) {
        moved = occupiedCells(seen);
        return moved.size() == 4 && leftmostColumn(moved) == leftmostColumn(spawned) - 1;
    }));
    EXPECT_EQ(normalised(moved), normalised(spawned)) << "a move keeps the shape";

    // Soft-drop it to the floor: once it locks, its four cells stay at the bottom
    // in the same shape while the next brick appears at the top.
    x->press("Down");
    Cells bottom;
    const bool landed = waitUntil(
        [&] {
            const Cells all = occupiedCells(x->grabScreen());
            bottom.clear();
            Cells top;
            for (const Cell& c : all) {
                (c.first >= 15 ? bottom : top).insert(c);
            }
            return bottom.size() == 4 && top.size() == 4;
        },
        SCREEN_TIMEOUT_MS, 30);
    x->release("Down");
    ASSERT_TRUE(landed);
    EXPECT_EQ(normalised(bottom), normalised(moved)) << "the brick locked as it fell";
    int lowest = 0;
    for (const Cell& c : bottom) {
        lowest = std::max(lowest, c.first);
    }
    EXPECT_EQ(lowest, ROWS - 2) << "it rests on the bottom wall";

    tap("Alt_L"); // rotating the new brick must not disturb anything
    stackToTheTop();
    ASSERT_TRUE(waitForScreen(textScreenShown, SCREEN_TIMEOUT_MS));
    shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 0, 0, 130, 14), 50) << "GAME OVER at the top left";
    EXPECT_GT(overlayInk(shot, 0, 240, 630, 270), 200) << "the consolation in large letters";
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable()) << "a score of 0 enters nowhere";

    ASSERT_TRUE(tapUntil("space", 100, menuShown));
    expectConsoleOfOneGame();
    quitFromMenu();
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable());
}

TEST_F(WholeGameTest, ScoreThatEntersTheTableIsNamedShownAndStored) {
    // Every stored score is below zero, so the game's 0 takes the first place.
    std::string primed(200, '\0');
    for (int i = 0; i < 10; ++i) {
        putScore(primed, i, -1 - i, "");
    }
    folder.writeBytes("data.dat", primed);
    startGame();

    chooseMenuEntry(0, wallsShown);
    stackToTheTop();
    ASSERT_TRUE(waitForScreen(nameEntryShown, SCREEN_TIMEOUT_MS)) << "Congrats, Write your name";
    Screenshot shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 0, 216, 30, 246), 50) << "the name's first letter";

    // "a" and fourteen blanks: Up twice makes "c"; Right moves on, the blank
    // under the cursor becomes "a", and Up makes it "b".
    pause(300);
    tap("Up", 100);
    tap("Up", 100);
    tap("Right", 100);
    tap("Up", 100);
    shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 0, 216, 30, 246), 50) << "the first letter, now white";
    EXPECT_LT(overlayInk(shot, 60, 216, 450, 246), 10) << "the unvisited blanks stay blank";
    // The cursor's letter cycles through colours, some of them nearly black.
    EXPECT_TRUE(waitUntil([&] { return overlayInk(x->grabScreen(), 30, 216, 60, 246) > 50; },
                          SCREEN_TIMEOUT_MS, 20))
        << "a second letter under the cursor";
    ASSERT_TRUE(tapUntil("Return", 100, menuShown));

    std::string expected = primed.substr(0, 180);
    std::string first(20, '\0');
    putScore(first, 0, 0, "cb             ");
    expected = first + expected;
    EXPECT_EQ(folder.readBytes("data.dat"), expected) << "stored at once, the rest moved down";

    // The table screen shows the new entry's name; the stored names are empty.
    chooseMenuEntry(1, textScreenShown);
    shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 180, 0, 460, 30), 200) << "HighScore";
    EXPECT_GT(overlayInk(shot, 25, 58, 25 + 2 * 14, 70), 20) << "the new name in the first row";
    EXPECT_LT(overlayInk(shot, 25, 72, 25 + 16 * 14, 70 + 12 * 9), 10) << "no other names";
    EXPECT_GT(overlayInk(shot, 540, 58, 560, 70), 10) << "its score";
    ASSERT_TRUE(tapUntil("space", 100, menuShown));

    EXPECT_EQ(highlightedEntry(x->grabScreen()), 1) << "the menu kept its place";
    chooseMenuEntry(2, textScreenShown);
    shot = x->grabScreen();
    for (int y : {80, 120, 160, 200, 280, 320, 360, 400, 440}) {
        EXPECT_GT(overlayInk(shot, 0, y, 300, y + 14), 30) << "credits line at " << y;
    }
    EXPECT_LT(overlayInk(shot, 0, 240, 640, 254), 5) << "no line at 240";
    ASSERT_TRUE(tapUntil("space", 100, menuShown));

    expectConsoleOfOneGame();
    quitFromMenu();
    EXPECT_EQ(folder.readBytes("data.dat"), expected);
}

} // namespace
