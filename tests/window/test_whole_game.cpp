// A whole run of the game as a player plays it, through the real window with
// XTEST keys and no hooks in the program: menu, a game stacked to the top, the
// screens after it, the high-score table, the credits and quitting.
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Gravity moves a brick one row per this many milliseconds.
constexpr long FALL_INTERVAL_MS = 500;
// Rows a brick may cover at its spawn place.
constexpr int SPAWN_ROWS = 4;

class WholeGameTest : public PlayerTest {
  protected:
    // The three font lines, then the game's end lines.
    void expectConsoleOfOneGame() {
        const std::vector<std::string> out = consoleLines(game->standardOutput());
        ASSERT_GE(out.size(), 4u) << game->standardOutput();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(isFontHeaderLine(out[i])) << out[i];
        }
        std::size_t next = 3;
        if (out[next] == "You scored 0") {
            ++next; // the last brick could not leave its spawn place
        }
        ASSERT_LT(next, out.size());
        EXPECT_EQ(out[next], "thank you for playing!");
        EXPECT_EQ(out.size(), next + 1) << game->standardOutput();
    }
};

TEST_F(WholeGameTest, FirstRunPlaysAGameToTheTopAndShowsGameOver) {
    startGame();
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable())
        << "the first run writes the default table";

    const auto chosen = std::chrono::steady_clock::now();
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
    // which moves one column left on Left. A slow machine may show it only
    // after gravity has had time to move it a few rows.
    const auto sinceChosen = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - chosen)
                                 .count();
    const long rowsFallen = sinceChosen / FALL_INTERVAL_MS + 1;
    const Cells spawned = occupiedCells(shot);
    for (const Cell& cell : spawned) {
        EXPECT_LE(cell.first, SPAWN_ROWS + rowsFallen)
            << "the first brick starts at the top; " << sinceChosen << " ms since Return";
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
    EXPECT_EQ(lowest, BOARD_ROWS - 2) << "it rests on the bottom wall";

    tap("Alt_L"); // rotating the new brick must not disturb anything
    stackToTheTop();
    ASSERT_TRUE(waitForShot(textScreenShown, SCREEN_TIMEOUT_MS));
    shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 0, 0, 130, 14), 50) << "GAME OVER at the top left";
    EXPECT_GT(overlayInk(shot, 0, 240, 630, 270), 200) << "the consolation in large letters";
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable()) << "a score of 0 enters nowhere";

    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    expectConsoleOfOneGame();
    quitFromMenu();
    EXPECT_EQ(folder.readBytes("data.dat"), defaultTable());
}

TEST_F(WholeGameTest, ScoreThatEntersTheTableIsNamedShownAndStored) {
    // Every stored score is below zero, so the game's 0 takes the first place.
    const std::string primed = tableAllBelowZero();
    folder.writeBytes("data.dat", primed);
    startGame();

    chooseMenuEntry(0, wallsShown);
    stackToTheTop();
    ASSERT_TRUE(waitForShot(nameEntryShown, SCREEN_TIMEOUT_MS)) << "Congrats, Write your name";
    // The cursor's letter cycles through colours, some of them nearly black.
    EXPECT_TRUE(waitUntil([&] { return overlayInk(x->grabScreen(), 0, 216, 30, 246) > 50; },
                          SCREEN_TIMEOUT_MS, 20))
        << "the name's first letter under the cursor";

    // "a" and fourteen blanks: Up twice makes "c"; Right moves on, the blank
    // under the cursor becomes "a", and Up makes it "b".
    pause(300);
    tap("Up");
    tap("Up");
    tap("Right");
    tap("Up");
    Screenshot shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 0, 216, 30, 246), 50) << "the first letter, now white";
    EXPECT_LT(overlayInk(shot, 60, 216, 450, 246), 10) << "the unvisited blanks stay blank";
    EXPECT_TRUE(waitUntil([&] { return overlayInk(x->grabScreen(), 30, 216, 60, 246) > 50; },
                          SCREEN_TIMEOUT_MS, 20))
        << "a second letter under the cursor";
    ASSERT_TRUE(tapUntil("Return", TAP_MS, menuShown));

    const std::string expected =
        entryBytes(0, "cb             ") + primed.substr(0, TABLE_BYTES - ENTRY_BYTES);
    EXPECT_EQ(folder.readBytes("data.dat"), expected) << "stored at once, the rest moved down";

    // The table screen shows the new entry's name; the stored names are empty.
    chooseMenuEntry(1, textScreenShown);
    shot = x->grabScreen();
    EXPECT_GT(overlayInk(shot, 180, 0, 460, 30), 200) << "HighScore";
    EXPECT_GT(overlayInk(shot, 25, 58, 25 + 2 * 14, 70), 20) << "the new name in the first row";
    EXPECT_LT(overlayInk(shot, 25, 72, 25 + 16 * 14, 70 + 12 * 9), 10) << "no other names";
    EXPECT_GT(overlayInk(shot, 540, 58, 560, 70), 10) << "its score";
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));

    EXPECT_EQ(highlightedEntry(x->grabScreen()), 1) << "the menu kept its place";
    chooseMenuEntry(2, textScreenShown);
    shot = x->grabScreen();
    for (int y : {80, 120, 160, 200, 280, 320, 360, 400, 440}) {
        EXPECT_GT(overlayInk(shot, 0, y, 300, y + 14), 30) << "credits line at " << y;
    }
    EXPECT_LT(overlayInk(shot, 0, 240, 640, 254), 5) << "no line at 240";
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));

    expectConsoleOfOneGame();
    quitFromMenu();
    EXPECT_EQ(folder.readBytes("data.dat"), expected);
}

} // namespace
