// For the benchmarks that measure the game from outside (process_bench,
// journal_bench): their failure line, their clock and keys pressed through
// XTEST. The game itself is started as the window tests start it
// (tests/harness/game_start.h).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

using BenchClock = std::chrono::steady_clock;

// One line on standard error, named after the benchmark, then exit status 1.
[[noreturn]] void fail(const std::string& message);

double secondsSince(BenchClock::time_point start);

// Presses `key` for `holdMs` and lets it go.
void tapKey(Display* display, KeySym key, int holdMs);
