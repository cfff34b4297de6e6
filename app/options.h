// The command line: the game's own options, and GLUT's, which pass through.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Play, ShowHelp, ShowVersion, Reject };
    Action action = Action::Play;
    bool windowed = false;
    bool stretch = false;                 // fill the window instead of keeping the 4:3 picture
    std::string rejected;                 // the argument that was not understood
    std::string rejectReason;             // why, when it is not simply unknown
    std::string recordFile;               // --record FILE: journal the run there
    std::vector<std::string> replayFiles; // --replay FILE... or --verify FILE...
    bool verify = false;                  // --verify: check the journals
    bool draw = false;                    // --draw: check one in the window, drawing it
    bool stats = false;                   // --stats: each checked game's statistics
    bool json = false;                    // --json: one JSON object per checked journal
    std::vector<std::string> glutArgs;    // program name first, then GLUT's own options

    // Whether the run only checks journals, with no window, picture or sound.
    bool checksWithoutWindow() const { return action == Action::Play && verify && !draw; }
};

CommandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText(const std::string& programName);

// "zorblax VERSION" and a line break, for --version.
std::string versionText();

// Exit status for a command line that was not understood.
constexpr int EXIT_USAGE = 2;
