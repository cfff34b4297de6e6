/*
 * Ends a game run for a test and picks its console output apart. Starting, killing and reaping
 * belong to the base class; what is added here turns a sanitizer report on standard error into a
 * failure of the current test.
 */
#include "tests/harness/game_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// How each sanitizer's report begins (UndefinedBehaviorSanitizer's after the source
// position).
constexpr const char* SANITIZER_REPORT_MARKS[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                                  ": runtime error: "};

} // namespace

std::string gameBinaryPath() {
    return ZORBLAX_BINARY;
}

GameProcess::GameProcess(const std::string& display, const GameFolder& folder,
                         const std::vector<std::string>& args, const Environment& environment,
                         const std::string& binary)
    : StartedGame(binary.empty() ? gameBinaryPath() : binary, folder, args, environment, display) {}

GameProcess::~GameProcess() {
    // Stopping first lets the report be read after the game's last write. The game folder must
    // still exist here, since the output files lie in it.
    stop();
    const std::string report = sanitizerReport();
    if (!report.empty()) {
        ADD_FAILURE() << "the game's sanitizer report:\n" << report;
    }
}

std::string GameProcess::sanitizerReport() const {
    const std::string error = standardError();
    std::size_t first = std::string::npos;
    for (const char* mark : SANITIZER_REPORT_MARKS) {
        // npos is the largest size_t, so an absent mark cannot win the minimum.
        first = std::min(first, error.find(mark));
    }
    if (first == std::string::npos) {
        return "";
    }
    // Backs up to the start of the line, to keep what precedes the mark: in "a\nf.cpp:3: runtime
    // error: x" the newline at 1 makes the report start at "f.cpp".
    const std::size_t lineStart = error.rfind('\n', first);
    return error.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
}

std::vector<std::string> consoleLines(const std::string& output) {
    std::vector<std::string> result;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        result.push_back(line);
    }
    return result;
}

bool isFontHeaderLine(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    long value = 0;
    long format = 0;
    std::string rest;
    // Rebuilding the line rejects what the stream lets through: "TileFile 007 1" reads as 7 and 1,
    // but differs from "TileFile 7 1".
    return static_cast<bool>(in >> word >> value >> format) && word == "TileFile" &&
           !(in >> rest) &&
           line == "TileFile " + std::to_string(value) + " " + std::to_string(format);
}
