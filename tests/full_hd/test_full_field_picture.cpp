// A full field drawn in a 1920 x 1080 window, as a full-screen game on a full HD
// monitor shows it, held pixel for pixel to pictures made when the drawing was
// known to be right. Any change to how a game frame is drawn that changes a
// single pixel fails here; a change that only makes the frame cheaper passes.
//
// On a mismatch the frame that was drawn is saved next to the reference's name
// in the temporary folder; after a deliberate change of the picture, those files
// (full_field_style_N.ppm) packed with `tar cJf` become the new reference.
#include "app/shell.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/game_scene.h"
#include "render/scene_setup.h"
#include "tests/fake/fake_platform.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SCREEN_WIDTH = 1920;
constexpr int SCREEN_HEIGHT = 1080;
constexpr int MAP_WAIT_ROUNDS = 2000;

std::unique_ptr<XvfbServer> server;
std::unique_ptr<XSession> screenReader;
std::unique_ptr<BoardView> view;

class FullHdEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        server = std::make_unique<XvfbServer>(SCREEN_WIDTH, SCREEN_HEIGHT);
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        setenv("DISPLAY", server->display().c_str(), 1);
        setenv(gameWindow::NO_FRAME_PACING_VARIABLE, "1", 1);
        int argc = 1;
        char name[] = "full_hd_tests";
        char* argv[] = {name, nullptr};
        gameWindow::open(argc, argv, {SCREEN_WIDTH, SCREEN_HEIGHT});
        for (int i = 0; i < MAP_WAIT_ROUNDS && !gameWindow::shownOnce(); ++i) {
            gameWindow::handleEvents();
        }
        ASSERT_TRUE(gameWindow::shownOnce()) << "the window was never shown";
        // What start-up leaves: the light set under the identity matrix, the
        // 4:3 picture centred in the window, the scene with its overlay and font.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        setUpLighting();
        reshape(SCREEN_WIDTH, SCREEN_HEIGHT);
        gameScene = new GameScene();
        gameScene->buildFontLists();
        gameScene->loadHudImage("hud.tga");
        view = std::make_unique<BoardView>();
        screenReader = std::make_unique<XSession>(server->display());
    }

    void TearDown() override {
        view.reset();
        screenReader.reset();
        gameWindow::close();
        server.reset();
    }
};

// Every cell taken, the codes mixed so that each kind of cell is drawn.
std::vector<int> fullField() {
    std::vector<int> grid(GAME_COLUMNS * GAME_ROWS);
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            const bool wall = column == 0 || column == GAME_COLUMNS - 1 || row == GAME_ROWS - 1;
            const int code =
                CELL_SETTLED_A + (row + column) % (CELL_FALLING_C - CELL_SETTLED_A + 1);
            grid[row * GAME_COLUMNS + column] = wall ? CELL_WALL : code;
        }
    }
    return grid;
}

struct FrameCase {
    int style;
    int score;
    int nextKind;
    float boardAngle;
    float previewAngle;
};

// Each look of the blocks, with the cubes and the preview turned part-way.
constexpr FrameCase CASES[] = {
    {0, 40720, 0, 37.5f, 12.0f},
    {1, 123456, 3, 81.0f, 200.0f},
    {2, 999999, 5, 133.0f, 75.0f},
    {3, 7, 6, 250.5f, 310.0f},
};

std::string referencePath(int style) {
    return std::string(FULL_HD_REFERENCE_DIR) + "/full_field_style_" + std::to_string(style) +
           ".ppm";
}

TEST(FullHdFrame, FullFieldMatchesTheReferencePixelForPixel) {
    const std::vector<int> grid = fullField();
    for (const FrameCase& frame : CASES) {
        fakePlatform::reset();
        displayStyle = frame.style;
        boardAngle = frame.boardAngle;
        previewAngle = frame.previewAngle;
        view->drawFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, frame.score, frame.nextKind);
        glFinish();
        const Screenshot shot = screenReader->grabScreen();

        const std::string where = "style " + std::to_string(frame.style);
        const std::optional<Screenshot> reference = Screenshot::loadPpm(referencePath(frame.style));
        const std::string saved = (std::filesystem::temp_directory_path() /
                                   ("full_field_style_" + std::to_string(frame.style) + ".ppm"))
                                      .string();
        if (!reference) {
            shot.savePpm(saved);
            ADD_FAILURE() << where << ": no reference picture at " << referencePath(frame.style)
                          << "; this frame is saved as " << saved;
            continue;
        }
        ASSERT_EQ(shot.width(), reference->width()) << where;
        ASSERT_EQ(shot.height(), reference->height()) << where;
        int differing = 0;
        int firstX = -1;
        int firstY = -1;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const Rgb p = shot.pixel(x, y);
                const Rgb q = reference->pixel(x, y);
                if (p.r != q.r || p.g != q.g || p.b != q.b) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        if (differing != 0) {
            shot.savePpm(saved);
        }
        EXPECT_EQ(differing, 0) << where << ": first at (" << firstX << ", " << firstY
                                << "); this frame is saved as " << saved;
        // A blank or black frame would be a broken reference, not a picture.
        EXPECT_GT(shot.litPixels(0, 0, shot.width(), shot.height()),
                  SCREEN_WIDTH * SCREEN_HEIGHT / 4)
            << where;
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FullHdEnvironment);
    return RUN_ALL_TESTS();
}
