/*
 * Turns the argument list into a CommandLine in one pass from left to right, and builds the help
 * and version texts. The game's own options set fields, while those in the GLUT table are copied
 * with their values into glutArgs, behind the program name. Parsing stops at the first argument
 * that asks for help or the version, or that cannot be accepted. Options that exclude or need one
 * another are judged only after the whole line has been read.
 */
#include "app/options.h"

#include <cstring>

#ifndef ZORBLAX_VERSION
#error "ZORBLAX_VERSION must be defined by the build (the CMake project version)"
#endif

namespace {

struct GlutOption {
    const char* name;
    int values; // how many arguments follow it
};

// The options freeglut's glutInit understands; anything else is ours or an error.
constexpr GlutOption GLUT_OPTIONS[] = {
    {"-display", 1}, {"-geometry", 1}, {"-direct", 0}, {"-indirect", 0},
    {"-iconic", 0},  {"-gldebug", 0},  {"-sync", 0},
};

const GlutOption* findGlutOption(const char* arg) {
    for (const GlutOption& option : GLUT_OPTIONS) {
        if (std::strcmp(arg, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    result.glutArgs.emplace_back(argc > 0 ? argv[0] : "zorblax");
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            result.windowed = true;
        } else if (std::strcmp(arg, "--stretch") == 0) {
            result.stretch = true;
        } else if (std::strcmp(arg, "--record") == 0 && i + 1 < argc) {
            // The next argument is taken as the file name whatever it looks like, even another
            // option. With nothing after it, --record matches no branch but the last and is
            // rejected by name.
            result.recordFile = argv[++i];
        } else if (std::strcmp(arg, "--replay") == 0 && i + 1 < argc) {
            result.replayFile = argv[++i];
        } else if (std::strcmp(arg, "--verify") == 0) {
            result.verify = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // The first deciding argument wins: "--help --bogus" shows the help, "--bogus --help"
            // is rejected.
            result.action = CommandLine::Action::ShowHelp;
            return result;
        } else if (std::strcmp(arg, "--version") == 0) {
            result.action = CommandLine::Action::ShowVersion;
            return result;
        } else if (const GlutOption* option = findGlutOption(arg)) {
            // The last value would stand at i + values, so that index must exist: "-display"
            // alone, with argc 2, gives 1 + 1 >= 2 and is rejected. An option without values
            // passes.
            if (i + option->values >= argc) {
                result.action = CommandLine::Action::Reject;
                result.rejected = arg;
                return result;
            }
            // Starts at 0 so that the option itself is copied before its values.
            for (int k = 0; k <= option->values; ++k) {
                result.glutArgs.emplace_back(argv[i + k]);
            }
            // Skips the values only; the loop's own step moves past the option.
            i += option->values;
        } else {
            result.action = CommandLine::Action::Reject;
            result.rejected = arg;
            return result;
        }
    }
    // A replay records nothing, and only a replay can be verified.
    const bool replaying = !result.replayFile.empty();
    // Checked here and not in the loop so that the order does not matter: "--verify --replay FILE"
    // is as good as the reverse.
    if ((replaying && !result.recordFile.empty()) || (result.verify && !replaying)) {
        result.action = CommandLine::Action::Reject;
        result.rejected = replaying ? "--record" : "--verify";
    }
    return result;
}

std::string usageText(const std::string& programName) {
    return "Usage: " + programName +
           " [--windowed] [--stretch] [--help] [--version] [--record FILE] [GLUT options]\n"
           "       " +
           programName +
           " [--windowed] [--stretch] --replay FILE [--verify]\n"
           "Zorblax, a 3D falling-block puzzle game. Run it in the folder that holds\n"
           "its data files; it keeps its high scores there in \"data.dat\".\n"
           "\n"
           "  --windowed    play in a 640 x 480 window instead of full screen\n"
           "  --stretch     fill the whole screen or window instead of keeping the\n"
           "                4:3 picture, centred between black bars\n"
           "  --help        print this help and exit\n"
           "  --version     print the name and version and exit\n"
           "  --record FILE record the run's keys and clock into the journal FILE\n"
           "                (without it, into \"last-run.zbj\" beside the high scores)\n"
           "  --replay FILE play the run in the journal FILE back\n"
           "  --verify      with --replay: as fast as it draws, then say whether the run\n"
           "                came out as recorded (status 0) or not (status 1)\n"
           "\n"
           "GLUT options -display DISPLAY, -geometry WxH+X+Y, -direct, -indirect,\n"
           "-iconic, -gldebug and -sync are handed to GLUT.\n"
           "\n"
           "Keys: Up/Down and Return in the menu; Left/Right move, Down drops,\n"
           "Alt rotates, Space recolours the brick, Return changes the look,\n"
           "Escape ends the game; Space leaves the score screens.\n";
}

std::string versionText() {
    return std::string("zorblax ") + ZORBLAX_VERSION + "\n";
}
