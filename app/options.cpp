/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks that the
 * options given go together. Nothing is printed here: a refusal is stored in the result, and
 * runZorblax writes the message and the usage text. Parsing happens twice in a run, first before
 * the program's globals are constructed and again in runZorblax, so it must depend on its
 * arguments alone and give the same answer both times.
 */
#include "app/options.h"

#include <cstring>
#include <utility>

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

// Matches whole words only and returns null for anything else. The table is constexpr, so it is
// ready even for the parse that runs before other globals are constructed.
const GlutOption* findGlutOption(const char* arg) {
    for (const GlutOption& option : GLUT_OPTIONS) {
        if (std::strcmp(arg, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

// The first --help, --version or refused word ends the parse, so "--help --nonsense" shows the
// help while "--nonsense --help" is rejected. Plain switches may stand in any order, because their
// combinations are judged only after the loop.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    // Element 0 must be the program name, as in any argv, because runZorblax hands this list on as
    // GLUT's own. The fallback covers an empty argument list.
    result.glutArgs.emplace_back(argc > 0 ? argv[0] : "zorblax");
    // Only records the refusal, so a caller inside the loop must return right after it. Without a
    // reason, runZorblax reports the argument as an unknown option.
    const auto reject = [&result](const char* arg, std::string reason = {}) {
        result.action = CommandLine::Action::Reject;
        result.rejected = arg;
        result.rejectReason = std::move(reason);
    };
    // Set once --replay or --verify has been seen, and never cleared. It makes order matter for
    // plain words: "--verify a.zbj" is accepted, but in "a.zbj --verify" the file comes too early
    // and is rejected.
    bool journalsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--windowed") == 0) {
            result.windowed = true;
        } else if (std::strcmp(arg, "--stretch") == 0) {
            result.stretch = true;
        } else if (std::strcmp(arg, "--record") == 0 && i + 1 < argc) {
            // Takes the next word whatever it looks like, so "--record --stats" records into a
            // file named "--stats". As the last word, --record fails the test above and falls
            // through to the final reject. Given twice, the later file wins.
            result.recordFile = argv[++i];
        } else if (std::strcmp(arg, "--replay") == 0 && i + 1 < argc) {
            // The word right after it is a file, whatever it looks like.
            result.replayFiles.emplace_back(argv[++i]);
            journalsGiven = true;
        } else if (std::strcmp(arg, "--verify") == 0) {
            result.verify = true;
            journalsGiven = true;
        } else if (journalsGiven && arg[0] != '-') {
            // After --replay or --verify, every plain word is a journal.
            result.replayFiles.emplace_back(arg);
        } else if (std::strcmp(arg, "--draw") == 0) {
            result.draw = true;
        } else if (std::strcmp(arg, "--stats") == 0) {
            result.stats = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            result.json = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            result.action = CommandLine::Action::ShowHelp;
            return result;
        } else if (std::strcmp(arg, "--version") == 0) {
            result.action = CommandLine::Action::ShowVersion;
            return result;
        } else if (const GlutOption* option = findGlutOption(arg)) {
            // All of the option's values must be present: with argc 3 and -geometry at index 2, 2
            // + 1 >= 3 refuses it. An option without values always passes.
            if (i + option->values >= argc) {
                reject(arg);
                return result;
            }
            // Starts at 0 to copy the option itself, then its values, hence the <=.
            for (int k = 0; k <= option->values; ++k) {
                result.glutArgs.emplace_back(argv[i + k]);
            }
            // Steps over the values only; the loop's own ++i steps over the option.
            i += option->values;
        } else {
            reject(arg);
            return result;
        }
    }
    // The first rule that matches decides the message, and the later ones rely on the earlier:
    // past the third, --verify is known to have at least one journal.
    const bool replaying = !result.replayFiles.empty();
    // A replay records nothing, and only journals are checked.
    if (replaying && !result.recordFile.empty()) {
        reject("--record");
    } else if (result.verify && !result.recordFile.empty()) {
        reject("--verify", "--verify checks journals and records none");
    } else if (result.verify && !replaying) {
        // Also reached by "--verify --stats", since an option is never taken for a journal after
        // --verify.
        reject("--verify", "--verify needs the journals to check: --verify FILE...");
    } else if (const char* checkOnly = result.verify  ? nullptr
                                       : result.draw  ? "--draw"
                                       : result.stats ? "--stats"
                                       : result.json  ? "--json"
                                                      : nullptr) {
        // Without --verify the first of --draw, --stats and --json in that fixed order is named,
        // not the first typed: "--json --draw" complains about --draw.
        reject(checkOnly, std::string(checkOnly) + " goes with --verify");
    } else if (result.replayFiles.size() > 1 && (!result.verify || result.draw)) {
        // The size test guarantees that index 1 exists; the second journal is the one named as too
        // many. Several journals pass only with --verify and without --draw, as the window can
        // play just one.
        reject(result.replayFiles[1].c_str(),
               result.verify ? "--draw checks one journal at a time"
                             : "--replay watches one journal at a time; --verify checks several");
    }
    return result;
}

// Serves both --help, on standard output, and a rejected command line, on standard error. The text
// is not built from the parser's tables, so a new or changed option has to be written here by hand
// as well.
std::string usageText(const std::string& programName) {
    return "Usage: " + programName +
           " [--windowed] [--stretch] [--help] [--version] [--record FILE] [GLUT options]\n"
           "       " +
           programName +
           " [--windowed] [--stretch] --replay FILE [--verify --draw]\n"
           "       " +
           programName +
           " --verify [--stats] [--json] FILE...\n"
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
           "  --replay FILE play the run in the journal FILE back, at its pace; P or\n"
           "                Space pause, Right/Left double or halve the speed, Escape stops\n"
           "  --verify FILE...\n"
           "                check each journal without a window, as fast as the rules\n"
           "                run: one line each, whether its run came out as recorded;\n"
           "                status 0 if all did, 1 if one differs, 2 if one cannot be\n"
           "                played (--replay FILE... --verify is the same)\n"
           "  --stats       with --verify: each game's score, rows, bricks and pace\n"
           "  --json        with --verify: one JSON object per journal instead\n"
           "  --draw        with --verify: check one journal in the window, drawing it\n"
           "\n"
           "GLUT options -display DISPLAY, -geometry WxH+X+Y, -direct, -indirect,\n"
           "-iconic, -gldebug and -sync are handed to GLUT.\n"
           "\n"
           "Keys: Up/Down and Return in the menu; Left/Right move, Down moves one row,\n"
           "Alt rotates, Space recolours the brick, Return changes the look, P pauses,\n"
           "Escape ends the game; Space leaves the score screens. On every screen M\n"
           "turns the music off and on, and F11 switches full screen and a window.\n"
           "Paused, Up/Down choose a line, Left/Right change the volumes and whether\n"
           "leaving the window pauses; P counts back into the game. On the high-score\n"
           "table, Up/Down choose an entry whose game is kept and Return watches it.\n";
}

// The std::string comes first so that + joins text; the build has to define the version as a
// quoted string.
std::string versionText() {
    return std::string("zorblax ") + ZORBLAX_VERSION + "\n";
}
