// A game played with keys of the player's choosing, through the real window
// with XTEST keys: the controls file moves rotate to Up, and Alt is left free.
#include "tests/support/temp_directory.h"
#include "tests/window/player_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Bricks dropped to the floor stay below this row; a new one falls above it.
constexpr int TOP_ROWS = 10;
constexpr int BRICK_CELLS = 4;
// Square bricks look the same turned; a few are dropped until another comes.
constexpr int MOST_BRICKS_TRIED = 5;
const Cells SQUARE = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

Cells fallingCells(const Screenshot& shot) {
    Cells top;
    for (const Cell& cell : occupiedCells(shot)) {
        if (cell.first < TOP_ROWS) {
            top.insert(cell);
        }
    }
    return top;
}

class ControlsWindowTest : public PlayerTest {
  protected:
    // Writes the file where the game looks for it with this configuration folder.
    std::string writeControls(const std::string& text) {
        const std::string folder = config.path() + "/zorblax";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/controls.conf";
        std::ofstream(path) << text;
        return path;
    }

    // The brick falling at the top, once the screen shows one whole.
    Cells fallingBrick() {
        Cells brick;
        EXPECT_TRUE(waitForShot([&](const Screenshot& shot) {
            brick = fallingCells(shot);
            return brick.size() == BRICK_CELLS;
        })) << "a brick falls at the top";
        return brick;
    }

    TempDirectory config{"zorblax-config"};
};

TEST_F(ControlsWindowTest, RotateMovedToUpTurnsTheBrickAndAltNoLongerDoes) {
    const std::string path = writeControls("# Up turns the brick; Alt belongs to the desktop\n"
                                           "rotate = Up\n"
                                           "jump = space\n");
    startGame({}, {{"XDG_CONFIG_HOME", config.path()}});

    // Up still moves the menu's highlight: rotate is not an action of the menu.
    ASSERT_TRUE(waitForShot([](const Screenshot& shot) { return highlightedEntry(shot) == 0; }));
    ASSERT_TRUE(tapUntil("Up", TAP_MS, [](const Screenshot& shot) {
        return highlightedEntry(shot) == 3;
    })) << "Up wraps the highlight from the top entry to the last";
    chooseMenuEntry(0, wallsShown);

    Cells brick = fallingBrick();
    for (int dropped = 0; normalised(brick) == SQUARE && dropped < MOST_BRICKS_TRIED; ++dropped) {
        x->press("Down");
        ASSERT_TRUE(waitUntil(
            [&] {
                const Cells all = occupiedCells(x->grabScreen());
                return all.size() == static_cast<std::size_t>(BRICK_CELLS * (dropped + 2)) &&
                       fallingCells(x->grabScreen()).size() == BRICK_CELLS;
            },
            SCREEN_TIMEOUT_MS, 30))
            << "the square lands and another brick comes";
        x->release("Down");
        brick = fallingBrick();
    }
    ASSERT_NE(normalised(brick), SQUARE) << "only squares came; nothing to turn";

    const Cells shape = normalised(brick);
    for (const char* oldKey : {"Alt_L", "Alt_R"}) {
        tap(oldKey);
        const Cells after = fallingBrick();
        EXPECT_EQ(normalised(after), shape) << oldKey << " no longer turns the brick";
    }
    EXPECT_TRUE(tapUntil("Up", TAP_MS, [&](const Screenshot& shot) {
        const Cells now = fallingCells(shot);
        return now.size() == BRICK_CELLS && normalised(now) != shape;
    })) << "Up turns the brick";

    ASSERT_TRUE(tapUntil("Escape", TAP_MS, textScreenShown));
    ASSERT_TRUE(tapUntil("space", TAP_MS, menuShown));
    EXPECT_TRUE(outputHas(path + ":3: unknown action \"jump\"")) << game->standardOutput();
    quitFromMenu();
    expectCleanStandardError(*game);
}

} // namespace
