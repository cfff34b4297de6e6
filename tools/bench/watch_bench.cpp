// Measures watching a kept game fast: the frames shown per second and the
// share of one core the whole process uses while a journal's game is watched
// in the game's own full-screen window at 2 to the power DOUBLINGS (default 4,
// 16x), REPEATS times over (default 3). Only the shown part counts: from the
// first frame shown to the last; the unseen part before the game shows none.
// Run it in a copy of the data folder on an otherwise idle display, pinned to
// as many cores as the machine it stands for (bench.sh: two).
//
//   zorblax_watch_bench JOURNAL [DOUBLINGS] [REPEATS]
//
// Prints "screen W x H", "pacing on|off", then "watch_fps", "watch_cpu_percent"
// and "watch_frames" (the frames shown in all).
//
// GNU ld's --wrap sends every call of gameWindow::swapBuffers (the frames
// shown; a still screen's refreshes that show nothing go through
// waitForNextRefresh instead) here first, from whichever object makes it.

#include "app/watching.h"
#include "full_screen_game.h"
#include "platform/window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DEFAULT_DOUBLINGS = 4;
constexpr int DEFAULT_REPEATS = 3;
constexpr double PERCENT = 100.0;

// The frames shown while `counting`, and when the first and the last were.
bool counting = false;
long shown = 0;
Clock::time_point firstShown;
Clock::time_point lastShown;
double cpuAtFirst = 0.0;
double cpuAtLast = 0.0;

// Sums the spans from first to last frame shown of each watch.
struct Totals {
    long frames = 0; // frames shown after each watch's first
    double seconds = 0.0;
    double cpuSeconds = 0.0;
};

} // namespace

// The linker's name for gameWindow::swapBuffers(Pacing), mangled: a changed
// signature fails the link (the __real_ name is then undefined), never the
// count in silence.
extern "C" {
void __real__ZN10gameWindow11swapBuffersENS_6PacingE(gameWindow::Pacing pacedBy);

void __wrap__ZN10gameWindow11swapBuffersENS_6PacingE(gameWindow::Pacing pacedBy) {
    __real__ZN10gameWindow11swapBuffersENS_6PacingE(pacedBy);
    if (!counting) {
        return;
    }
    lastShown = Clock::now();
    cpuAtLast = cpuSeconds();
    if (shown++ == 0) {
        firstShown = lastShown;
        cpuAtFirst = cpuAtLast;
    }
}
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s JOURNAL [DOUBLINGS] [REPEATS]\n", argv[0]);
        return EXIT_FAILURE;
    }
    WatchRequest request;
    request.path = argv[1];
    request.whose = "bench";
    request.doublings = argc > 2 ? std::atoi(argv[2]) : DEFAULT_DOUBLINGS;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : DEFAULT_REPEATS;
    if (repeats <= 0) {
        std::fprintf(stderr, "usage: %s JOURNAL [DOUBLINGS] [REPEATS]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const gameWindow::Size size = startFullScreenGame(argv);
    std::printf("screen %d x %d\n", size.width, size.height);
    std::printf("pacing %s\n", gameWindow::pacesFrames() ? "on" : "off");

    Totals totals;
    for (int i = 0; i < repeats; ++i) {
        shown = 0;
        counting = true;
        const WatchResult result = watchGame(request);
        counting = false;
        if (result.end != WatchResult::End::Finished) {
            std::fprintf(stderr, "%s: not watched to its end: %s\n", request.path.c_str(),
                         result.problem.c_str());
            return EXIT_FAILURE;
        }
        if (shown < 2) {
            std::fprintf(stderr, "%s: %ld frames shown\n", request.path.c_str(), shown);
            return EXIT_FAILURE;
        }
        totals.frames += shown - 1;
        totals.seconds += std::chrono::duration<double>(lastShown - firstShown).count();
        totals.cpuSeconds += cpuAtLast - cpuAtFirst;
    }
    std::printf("watch_fps %.1f\n", static_cast<double>(totals.frames) / totals.seconds);
    std::printf("watch_cpu_percent %.1f\n", totals.cpuSeconds / totals.seconds * PERCENT);
    std::printf("watch_frames %ld\n", totals.frames + repeats);
    std::fflush(stdout);
    // Leave through exit(), as the game does, so the global objects are destroyed.
    std::exit(EXIT_SUCCESS);
}
