// For the benchmarks that measure the game from outside (process_bench,
// journal_bench): the game started as a player starts it, in a copy of the
// data folder, and keys pressed through XTEST.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// Where the started game's standard output and error go, in its folder.
constexpr const char* GAME_OUTPUT_FILE = "game-output.txt";

// One line on standard error, named after the benchmark, then exit status 1.
[[noreturn]] void fail(const std::string& message);

double secondsSince(BenchClock::time_point start);

// A fresh temporary folder holding a copy of `data`.
std::filesystem::path copyDataFolder(const std::filesystem::path& data);

// Starts `game` with `args` in `folder`, its output to GAME_OUTPUT_FILE there.
pid_t startGame(const std::string& game, const std::filesystem::path& folder,
                const std::vector<std::string>& args = {});

// Whether the started game is still running (it is reaped once it has ended).
bool stillRunning(pid_t pid);

// Presses `key` for `holdMs` and lets it go.
void tapKey(Display* display, KeySym key, int holdMs);
