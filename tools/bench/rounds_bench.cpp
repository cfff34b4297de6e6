// Resident memory over a long session, in one process: ROUNDS rounds (default
// 60) of menu frames, a new game's frames on a full field (each new game reads
// the block pictures again), and the high-score, credits and game-over
// screens' frames. Run it in a copy of the data folder, unpaced
// (ZORBLAX_NO_FRAME_PACING=1): only the memory is measured.
//
//   zorblax_rounds_bench [ROUNDS]
//
// Prints "rounds <ROUNDS>", then "rss_round_1_mb", "rss_round_half_mb" (after
// round ROUNDS / 2) and "rss_round_last_mb".

#include "frontend/high_scores.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "full_screen_game.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/game_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DEFAULT_ROUNDS = 60;
constexpr int FRAMES_PER_PART = 20;
constexpr int SCREEN_FRAMES = 5;
constexpr int PREVIEW_KIND = 1;
constexpr double BYTES_PER_MIB = 1024.0 * 1024.0;

// Resident set of this process now, from /proc/self/statm (in pages).
double residentMegabytes() {
    std::ifstream in("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    in >> totalPages >> residentPages;
    return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           BYTES_PER_MIB;
}

void playRound(const std::vector<int>& field) {
    for (int i = 0; i < FRAMES_PER_PART; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mainMenu.scene.draw();
        gameWindow::swapBuffers();
    }
    BoardView view;
    for (int i = 0; i < FRAMES_PER_PART; ++i) {
        view.drawFrame(field.data(), GAME_COLUMNS, GAME_ROWS, 0, PREVIEW_KIND);
    }
    for (int i = 0; i < SCREEN_FRAMES; ++i) {
        drawHighScoresFrame();
        drawCreditsFrame();
        drawGameOverFrame();
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : DEFAULT_ROUNDS;
    if (rounds < 2) {
        std::fprintf(stderr, "usage: %s [ROUNDS of at least 2]\n", argv[0]);
        return EXIT_FAILURE;
    }
    startFullScreenGame(argv);

    const std::vector<int> field(GAME_COLUMNS * GAME_ROWS, CELL_SETTLED_A);
    std::printf("rounds %d\n", rounds);
    // Short sessions (ROUNDS under 4) have their half-way at the first round.
    const int halfWay = std::max(1, rounds / 2);
    for (int round = 1; round <= rounds; ++round) {
        playRound(field);
        if (round == 1) {
            std::printf("rss_round_1_mb %.1f\n", residentMegabytes());
        }
        if (round == halfWay) {
            std::printf("rss_round_half_mb %.1f\n", residentMegabytes());
        }
    }
    std::printf("rss_round_last_mb %.1f\n", residentMegabytes());
    std::fflush(stdout);
    // Leave through exit(), as the game does, so the global objects are destroyed.
    std::exit(EXIT_SUCCESS);
}
