// Times the in-game frame: BoardView::drawFrame (cubes, overlay, score, preview,
// swap) on a field holding only its walls and on a field with every cell taken,
// in a window of the size given. Run it in a copy of the data folder.
//
//   zorblax_frame_bench WIDTH HEIGHT [FRAMES]
//
// Prints "renderer <GL_RENDERER>", then "empty <ms per frame>" and
// "full <ms per frame>".

#include "app/shell.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/game_scene.h"
#include "render/scene_setup.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int PREVIEW_KIND = 1;

constexpr int DEFAULT_FRAMES = 200;
// Enough frames for llvmpipe to compile every shader variant a frame needs.
constexpr int WARM_UP_FRAMES = 20;
constexpr int MAP_WAIT_ROUNDS = 2000;

// What a new game shows: columns 0 and 11 and the bottom row.
std::vector<int> wallsOnly() {
    std::vector<int> grid(GAME_COLUMNS * GAME_ROWS, CELL_EMPTY);
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            const bool wall = column == 0 || column == GAME_COLUMNS - 1 || row == GAME_ROWS - 1;
            grid[row * GAME_COLUMNS + column] = wall ? CELL_WALL : CELL_EMPTY;
        }
    }
    return grid;
}

// The most a frame can draw: all 252 cells.
std::vector<int> everyCellTaken() {
    std::vector<int> grid = wallsOnly();
    for (int& cell : grid) {
        if (cell == CELL_EMPTY) {
            cell = CELL_SETTLED_A;
        }
    }
    return grid;
}

// Milliseconds per frame over `frames` frames, everything drawn and shown.
double timeFrames(BoardView& view, const std::vector<int>& grid, int frames) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        view.drawFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, 0, PREVIEW_KIND);
    }
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        view.drawFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, 0, PREVIEW_KIND);
    }
    glFinish();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [FRAMES]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int frames = argc > 3 ? std::atoi(argv[3]) : DEFAULT_FRAMES;
    if (width <= 0 || height <= 0 || frames <= 0) {
        std::fprintf(stderr, "%s: sizes and frame count must be positive\n", argv[0]);
        return EXIT_FAILURE;
    }

    gameWindow::open(1, argv, {width, height});
    for (int i = 0; i < MAP_WAIT_ROUNDS && !gameWindow::shownOnce(); ++i) {
        gameWindow::handleEvents();
    }
    if (!gameWindow::shownOnce()) {
        std::fprintf(stderr, "%s: the window was never shown\n", argv[0]);
        return EXIT_FAILURE;
    }

    // The state start-up leaves: the light set under the identity matrix, the
    // game's projection, the scene with its overlay and font.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setUpLighting();
    reshape(width, height);
    gameScene = new GameScene();
    gameScene->buildFontLists();
    gameScene->loadHudImage("hud.tga");
    BoardView view;

    std::printf("renderer %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("empty %.3f\n", timeFrames(view, wallsOnly(), frames));
    std::printf("full %.3f\n", timeFrames(view, everyCellTaken(), frames));
    std::fflush(stdout);
    // Leave through exit(), as the game does, so the global objects are destroyed.
    std::exit(EXIT_SUCCESS);
}
