// Measures how the game's frames are paced: frames per second and the share of
// one core that the whole process (every thread: the renderer's, the music's)
// uses on the credits screen, a still text screen, in a game whose field
// is full, and on the pause screen that follows it, each for SECONDS (default
// 5), full screen. The credits run as the game runs them (showCredits: drawn
// once, then the keys polled every refresh), the pause as a paused game calls
// it (pausedFrame, each refresh, told of no change); their "fps" counts
// refreshes, drawn or not. Run it in a copy of the data folder on an otherwise
// idle display; ZORBLAX_NO_FRAME_PACING=1 shows the unpaced figures.
//
//   zorblax_pacing_bench [SECONDS]
//
// Prints "screen W x H", "pacing on|off", then "credits_fps", "credits_cpu_percent",
// "full_field_fps", "full_field_cpu_percent", "paused_fps" and "paused_cpu_percent".

#include "frontend/screens.h"
#include "full_screen_game.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/game_scene.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double DEFAULT_SECONDS = 5.0;
// Enough frames for llvmpipe to compile every shader variant a frame needs.
constexpr int WARM_UP_FRAMES = 30;
constexpr int PREVIEW_KIND = 1;
constexpr int PAUSED_SCORE = 123456;
constexpr double PERCENT = 100.0;

struct Pace {
    double fps = 0.0;
    double cpuPercent = 0.0;
};

// Draws frames for the given time and reports their rate and the CPU they took.
Pace measure(const std::function<void()>& drawFrame, double seconds) {
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        drawFrame();
    }
    glFinish();
    const double cpuBefore = cpuSeconds();
    const Clock::time_point start = Clock::now();
    long frames = 0;
    double elapsed = 0.0;
    while (elapsed < seconds) {
        drawFrame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return {static_cast<double>(frames) / elapsed, (cpuSeconds() - cpuBefore) / elapsed * PERCENT};
}

// Thrown from the per-refresh hook to leave a screen that only the space bar ends.
struct TimeUp {};

Clock::time_point stillScreenEnd;
long stillScreenRefreshes = 0;

void countRefresh() {
    ++stillScreenRefreshes;
    if (Clock::now() >= stillScreenEnd) {
        throw TimeUp{};
    }
}

// Runs a screen's own loop for the given time, counting its refreshes.
Pace measureStillScreen(void (*show)(), void (*drawFrame)(), double seconds) {
    // Its shaders compiled before the measurement, as for the other screens.
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        drawFrame();
    }
    glFinish();
    const double cpuBefore = cpuSeconds();
    const Clock::time_point start = Clock::now();
    stillScreenEnd =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    stillScreenRefreshes = 0;
    gameWindow::onEachSwap(countRefresh);
    try {
        show();
    } catch (const TimeUp&) {
    }
    gameWindow::onEachSwap(nullptr);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(stillScreenRefreshes) / elapsed,
            (cpuSeconds() - cpuBefore) / elapsed * PERCENT};
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : DEFAULT_SECONDS;
    if (seconds <= 0.0) {
        std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const gameWindow::Size size = startFullScreenGame(argv);
    std::printf("screen %d x %d\n", size.width, size.height);
    std::printf("pacing %s\n", gameWindow::pacesFrames() ? "on" : "off");

    const Pace credits = measureStillScreen(showCredits, drawCreditsFrame, seconds);
    std::printf("credits_fps %.1f\ncredits_cpu_percent %.1f\n", credits.fps, credits.cpuPercent);

    // Every one of the field's 252 cells holds a cube: the most a frame draws.
    const std::vector<int> full(GAME_COLUMNS * GAME_ROWS, CELL_SETTLED_A);
    BoardView view;
    const Pace game = measure(
        [&] { view.drawFrame(full.data(), GAME_COLUMNS, GAME_ROWS, 0, PREVIEW_KIND); }, seconds);
    std::printf("full_field_fps %.1f\nfull_field_cpu_percent %.1f\n", game.fps, game.cpuPercent);

    // The game paused: drawn when it opens (and the warm-up draws it so), then
    // each refresh only waits, but for the redraw every STILL_REDRAW_REFRESHES.
    const PauseInfo pause;
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        view.pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, PAUSED_SCORE, pause, true);
    }
    const Pace paused = measure(
        [&] { view.pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, PAUSED_SCORE, pause, false); },
        seconds);
    std::printf("paused_fps %.1f\npaused_cpu_percent %.1f\n", paused.fps, paused.cpuPercent);
    std::fflush(stdout);
    // Leave through exit(), as the game does, so the global objects are destroyed.
    std::exit(EXIT_SUCCESS);
}
