// Measures the input journal on the real game, on the X display in $DISPLAY:
// how many bytes a minute of idle menu and a minute of busy play (a key tapped
// every quarter second) add to the run's journal, and how many frames a second
// "--replay --verify --draw" goes through the busy run, drawn in the window.
//
//   zorblax_journal_bench GAME DATA_DIR SECONDS
//
// Prints "journal_idle_bytes_per_min", "journal_busy_bytes_per_min" and
// "verify_fps". The frames of the busy run are its clock's steps in the
// journal: each frame of play reads the clock once, a refresh later.
#include "outside_bench.h"
#include "platform/journal.h"
#include "platform/journal/journal_format.h"
#include "tests/harness/game_start.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = BenchClock;

namespace {

constexpr int KEY_HOLD_MS = 120;
constexpr int KEY_PERIOD_MS = 250;
// The menu has surely drawn by then, on the slowest machine we bench on.
constexpr int START_SECONDS = 5;
constexpr int EXIT_TIMEOUT_MS = 60000;
constexpr const char* JOURNAL = journal::LAST_RUN_FILE;
constexpr int QUIT_ATTEMPTS = 12;
constexpr int QUIT_STEP_MS = 700;

// The program's exit status once it has ended.
int waitForExit(StartedGame& started) {
    if (!started.waitForExit(EXIT_TIMEOUT_MS)) {
        started.stop();
        fail("the game did not end");
    }
    return started.result().exited ? started.result().status : -1;
}

// A tap, then the rest of its quarter second.
void tapInTurn(Display* display, KeySym key) {
    tapKey(display, key, KEY_HOLD_MS);
    std::this_thread::sleep_for(std::chrono::milliseconds(KEY_PERIOD_MS - KEY_HOLD_MS));
}

// From a game, its score screen or the menu: Escape ends a game, Space leaves
// the score screen, and Up from the first entry goes to the last, Quit. A busy
// machine may miss a tap; the sequence is tried again until the game ends.
void quit(Display* display, StartedGame& started) {
    for (int attempt = 0; attempt < QUIT_ATTEMPTS && started.running(); ++attempt) {
        for (const KeySym key : {XK_Escape, XK_space, XK_Up, XK_Return}) {
            tapInTurn(display, key);
            std::this_thread::sleep_for(std::chrono::milliseconds(QUIT_STEP_MS));
        }
    }
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The journal being written, as far as it is on disk.
std::uintmax_t partSize(const fs::path& folder) {
    std::error_code missing;
    const std::uintmax_t size =
        fs::file_size(folder / (std::string(JOURNAL) + journal::PART_SUFFIX), missing);
    return missing ? 0 : size;
}

double bytesPerMinute(const fs::path& folder, double seconds) {
    return static_cast<double>(fs::file_size(folder / JOURNAL)) * 60.0 / seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fail("usage: zorblax_journal_bench GAME DATA_DIR SECONDS");
    }
    const std::string game = argv[1];
    const double seconds = std::atof(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fail("cannot open the display");
    }

    // The idle menu, from start to quit.
    // Each run starts from a folder of the game's own files, without a
    // high-score table: the default one.
    const GameFolder idle(argv[2]);
    auto start = Clock::now();
    StartedGame idleRun(game, idle);
    std::this_thread::sleep_for(std::chrono::seconds(START_SECONDS));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    quit(display, idleRun);
    waitForExit(idleRun);
    std::printf("journal_idle_bytes_per_min %.0f\n",
                bytesPerMinute(idle.path(), secondsSince(start)));

    // A game with a key tapped every quarter second; its journal is then verified.
    const GameFolder busyFolder(argv[2]);
    const fs::path busy = busyFolder.path();
    StartedGame busyRun(game, busyFolder);
    std::this_thread::sleep_for(std::chrono::seconds(START_SECONDS));
    tapInTurn(display, XK_Return);
    start = Clock::now();
    std::uintmax_t sizeAtGameStart = partSize(busy);
    while (partSize(busy) == sizeAtGameStart && secondsSince(start) < seconds / 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sizeAtGameStart = partSize(busy);
    const double startedAt = secondsSince(start);
    // The journal is written out in pieces: the rate is taken from the first
    // piece written in the game to the last one.
    std::uintmax_t lastSize = sizeAtGameStart;
    double lastAt = startedAt;
    const KeySym keys[] = {XK_Left, XK_Alt_L, XK_Right, XK_space};
    for (int i = 0; secondsSince(start) < seconds; ++i) {
        tapInTurn(display, keys[i % 4]);
        if (partSize(busy) != lastSize) {
            lastSize = partSize(busy);
            lastAt = secondsSince(start);
        }
    }
    quit(display, busyRun);
    waitForExit(busyRun);
    const double grown = static_cast<double>(lastSize - sizeAtGameStart);
    std::printf("journal_busy_bytes_per_min %.0f\n", grown * 60.0 / (lastAt - startedAt));

    journalFormat::Journal journal;
    if (journalFormat::readJournal(readBytes(busy / JOURNAL), journal) !=
        journalFormat::ReadStatus::Ok) {
        fail("the busy run's journal does not read");
    }
    long frames = 0;
    for (const journalFormat::Record& record : journal.records) {
        frames += record.type == journalFormat::Record::Type::Tick ? 1 : 0;
    }
    start = Clock::now();
    StartedGame verifyRun(game, busyFolder, {"--replay", JOURNAL, "--verify", "--draw"});
    if (waitForExit(verifyRun) != 0) {
        fail("the busy run does not verify");
    }
    std::printf("verify_fps %.1f\n", static_cast<double>(frames) / secondsSince(start));

    XCloseDisplay(display);
    return EXIT_SUCCESS;
}
