// Runs the real game binary for a window test: in a private copy of the game's
// files, on a given X display, with its output captured and its end awaited,
// and a sanitizer report in its output failing the test. For the test binaries
// only (it uses GoogleTest); the starting itself is tests/harness/game_start.h.
#pragma once

#include "tests/harness/game_start.h"

#include <string>
#include <vector>

class GameProcess : public StartedGame {
  public:
    // `display` becomes DISPLAY; "" leaves DISPLAY unset. `binary` "" runs the
    // game; another program built from it is named by its path.
    GameProcess(const std::string& display, const GameFolder& folder,
                const std::vector<std::string>& args = {}, const Environment& environment = {},
                const std::string& binary = "");
    // Kills the game if it is still running, then fails the current test if the
    // game's standard error holds a sanitizer report.
    ~GameProcess();

    // From the first line of an AddressSanitizer, LeakSanitizer or
    // UndefinedBehaviorSanitizer report in standard error to its end; "" if none.
    std::string sanitizerReport() const;
};

// The console's lines without their line ends (a last line without one counts).
std::vector<std::string> consoleLines(const std::string& output);

// "TileFile <value> <format>": the line each font prints as it opens its file.
bool isFontHeaderLine(const std::string& line);

// Path of the built game.
std::string gameBinaryPath();
