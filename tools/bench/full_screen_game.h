// For the benchmarks that run the game's own code in one process: the game's
// window as a player gets it, full screen at the screen's size, with everything
// the game loads and starts before its menu, music included.
#pragma once

#include "platform/window.h"

// Opens the window, waits until the window system has made it full screen,
// starts the game up and returns the window's size.
gameWindow::Size startFullScreenGame(char** argv);

// The CPU time this process has used so far, user and system, in seconds.
double cpuSeconds();
