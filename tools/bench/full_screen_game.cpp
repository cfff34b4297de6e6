/*
 * Polls window events until the full-screen size arrives, then starts the game at that size; CPU
 * time is read separately.
 */
#include "full_screen_game.h"

#include "app/shell.h"

#include <sys/resource.h>

namespace {

// Enough event rounds for any window manager to map and resize the window.
constexpr int SCREEN_WAIT_ROUNDS = 2000;

} // namespace

gameWindow::Size startFullScreenGame(char** argv) {
    gameWindow::open(1, argv);
    gameWindow::setFullScreen(true);
    gameWindow::Size size;
    for (int round = 0; round < SCREEN_WAIT_ROUNDS; ++round) {
        gameWindow::handleEvents();
        size = gameWindow::currentSize();
        // A changed width shows the resize has arrived; if it never changes, all 2000 rounds run
        // and the last size read is used.
        if (gameWindow::shownOnce() && size.width != gameWindow::START_WIDTH) {
            break;
        }
    }
    startUp();
    reshape(size.width, size.height);
    return size;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        // Microseconds become a fraction: 2 s and 500000 us give 2.5.
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
