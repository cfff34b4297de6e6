// Measures the real game process on the X display in $DISPLAY (a black screen
// with nothing else on it): the time from fork to the first menu frame on
// screen, the CPU the process uses while the menu sits idle, and its peak
// resident memory over start-up, the idle menu and a few seconds of a game.
//
//   zorblax_process_bench GAME DATA_DIR [IDLE_SECONDS] [GAME_SECONDS]
//
// With GAME_SECONDS 0 no game is started and the program is simply ended after
// the idle time: that is how the bare GLUT floor program is measured.
//
// Prints "first_frame_ms", "idle_cpu_percent", "peak_rss_mb" and, to show where
// the memory goes, "rss_anon_mb", "rss_file_mb" and "rss_shmem_mb" as the game
// stood after the game. With a game, it measures the game it starts
// ("game_cpu_percent", from its second second on), ends it, and from the menu
// opens the credits and measures IDLE_SECONDS of them ("credits_cpu_percent"),
// their music still playing; each CPU figure is
// followed by one "<figure>_thread_<name> <percent>" line per kind of thread
// (threads of the same name summed): the renderer's, the sound's, the main one.

#include "outside_bench.h"
#include "tests/harness/game_start.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = BenchClock;

namespace {

constexpr double DEFAULT_IDLE_SECONDS = 5.0;
constexpr double DEFAULT_GAME_SECONDS = 3.0;
// The menu's first second may still finish loading; the idle window starts after it.
constexpr double SETTLE_SECONDS = 1.0;
constexpr int FIRST_FRAME_TIMEOUT_MS = 20000;
constexpr int BLACK_SCREEN_TIMEOUT_MS = 5000;
constexpr int EXIT_TIMEOUT_MS = 5000;
constexpr auto SCREEN_POLL = std::chrono::milliseconds(1);
constexpr auto SLOW_POLL = std::chrono::milliseconds(20);
constexpr int KEY_HOLD_MS = 150;
// Arrows repeat while held past the menu's key guard (133 ms): a tap stays under it.
constexpr int ARROW_HOLD_MS = 100;
// Between taps: longer than the menu's key guard.
constexpr auto KEY_SPACING = std::chrono::milliseconds(300);
constexpr int GAME_END_TIMEOUT_MS = 5000;
// What the game prints when a game ends; proves that Return started one.
constexpr const char* GAME_ENDED_LINE = "thank you for playing!";

// Screen rows sampled for menu pixels: a quarter, half and three quarters down.
constexpr int SAMPLE_BANDS = 3;
constexpr int BAND_HEIGHT = 4;
// A pixel counts as lit above this sum of its channels; the menu picture is
// dark purple at its darkest, the empty screen black.
constexpr int LIT_CHANNEL_SUM = 48;
// Share of sampled pixels lit once the menu is up: its frame border is black,
// and a first frame still in the 640 x 480 window lights about 40 %.
constexpr double LIT_SHARE_FOR_MENU = 0.25;
constexpr double LIT_SHARE_FOR_BLACK = 0.01;

constexpr double KIB_PER_MIB = 1024.0;
constexpr double PERCENT = 100.0;
// utime and stime are fields 14 and 15 of /proc/<pid>/stat; the command name is field 2.
constexpr int FIELDS_BEFORE_UTIME = 11;

// Share of lit pixels in the sampled bands of the whole screen.
double litShare(Display* display) {
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    long lit = 0;
    long total = 0;
    for (int band = 1; band <= SAMPLE_BANDS; ++band) {
        const int top = height * band / (SAMPLE_BANDS + 1);
        XImage* image = XGetImage(display, DefaultRootWindow(display), 0, top, width, BAND_HEIGHT,
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            fail("cannot read the screen");
        }
        for (int y = 0; y < BAND_HEIGHT; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const int sum = static_cast<int>(((pixel & image->red_mask) >> 16) +
                                                 ((pixel & image->green_mask) >> 8) +
                                                 (pixel & image->blue_mask));
                lit += sum > LIT_CHANNEL_SUM ? 1 : 0;
                ++total;
            }
        }
        XDestroyImage(image);
    }
    return static_cast<double>(lit) / static_cast<double>(total);
}

void waitForBlackScreen(Display* display) {
    const auto start = Clock::now();
    while (litShare(display) > LIT_SHARE_FOR_BLACK) {
        if (secondsSince(start) * 1000.0 > BLACK_SCREEN_TIMEOUT_MS) {
            fail("the screen is not black: is something else running on this display?");
        }
        std::this_thread::sleep_for(SLOW_POLL);
    }
}

// User plus system CPU time of the whole process, every thread included, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name may hold blanks and parentheses; the fields follow the last ')'.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        fail("cannot read the game's CPU time");
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skipped;
    for (int i = 0; i < FIELDS_BEFORE_UTIME; ++i) {
        fields >> skipped;
    }
    unsigned long long userTicks = 0;
    unsigned long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    if (!fields) {
        fail("cannot read the game's CPU time");
    }
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU seconds of each kind of thread of the process, by thread name (blanks as '_').
std::map<std::string, double> threadCpuSeconds(pid_t pid) {
    std::map<std::string, double> byName;
    std::error_code error;
    for (const fs::directory_entry& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        const std::size_t nameStart = line.find('(');
        const std::size_t nameEnd = line.rfind(')');
        if (nameStart == std::string::npos || nameEnd == std::string::npos) {
            continue; // the thread ended meanwhile
        }
        std::string name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        std::istringstream fields(line.substr(nameEnd + 1));
        std::string skipped;
        for (int i = 0; i < FIELDS_BEFORE_UTIME; ++i) {
            fields >> skipped;
        }
        unsigned long long userTicks = 0;
        unsigned long long systemTicks = 0;
        if (fields >> userTicks >> systemTicks) {
            byName[name] += static_cast<double>(userTicks + systemTicks) /
                            static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return byName;
}

// The process's share of one core over `seconds`, and each kind of thread's.
struct CpuShare {
    double percent = 0.0;
    std::map<std::string, double> threadPercent;
};

CpuShare measureCpu(pid_t pid, double seconds) {
    const double before = cpuSeconds(pid);
    const std::map<std::string, double> threadsBefore = threadCpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = secondsSince(start);
    CpuShare share;
    share.percent = (cpuSeconds(pid) - before) / elapsed * PERCENT;
    for (const auto& [name, after] : threadCpuSeconds(pid)) {
        const auto earlier = threadsBefore.find(name);
        const double spent = after - (earlier != threadsBefore.end() ? earlier->second : 0.0);
        share.threadPercent[name] = spent / elapsed * PERCENT;
    }
    return share;
}

void printCpu(const std::string& figure, const CpuShare& share) {
    std::printf("%s %.2f\n", figure.c_str(), share.percent);
    for (const auto& [name, percent] : share.threadPercent) {
        std::printf("%s_thread_%s %.2f\n", figure.c_str(), name.c_str(), percent);
    }
}

// A "Name:   1234 kB" line of /proc/<pid>/status, in MiB.
double statusMegabytes(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return std::strtod(line.c_str() + name.size() + 1, nullptr) / KIB_PER_MIB;
        }
    }
    fail("no " + name + " in the game's status");
}

// Asks the program to end; kills it if it has not ended in time.
void endGame(StartedGame& started) {
    started.kill(SIGTERM);
    if (!started.waitForExit(EXIT_TIMEOUT_MS)) {
        started.stop();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GAME DATA_DIR [IDLE_SECONDS] [GAME_SECONDS]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const std::string game = fs::absolute(argv[1]).string();
    const double idleSeconds = argc > 3 ? std::atof(argv[3]) : DEFAULT_IDLE_SECONDS;
    const double gameSeconds = argc > 4 ? std::atof(argv[4]) : DEFAULT_GAME_SECONDS;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fail("cannot open the X display");
    }
    const GameFolder folder(argv[2]);
    waitForBlackScreen(display);

    const auto start = Clock::now();
    StartedGame started(game, folder);
    const pid_t pid = started.pid();
    while (litShare(display) < LIT_SHARE_FOR_MENU) {
        if (!started.running()) {
            fail("the game ended before its menu was shown; see its output in " + folder.path());
        }
        if (secondsSince(start) * 1000.0 > FIRST_FRAME_TIMEOUT_MS) {
            endGame(started);
            fail("no menu on screen in time");
        }
        std::this_thread::sleep_for(SCREEN_POLL);
    }
    const double firstFrameMs = secondsSince(start) * 1000.0;

    std::this_thread::sleep_for(std::chrono::duration<double>(SETTLE_SECONDS));
    const CpuShare idle = measureCpu(pid, idleSeconds);

    const bool playGame = gameSeconds > 0.0;
    CpuShare credits;
    CpuShare inGame;
    if (playGame) {
        // Return on the highlighted first entry starts a game; its peak counts too.
        tapKey(display, XK_Return, KEY_HOLD_MS);
        std::this_thread::sleep_for(std::chrono::duration<double>(SETTLE_SECONDS));
        inGame = measureCpu(pid, std::max(0.0, gameSeconds - SETTLE_SECONDS));
    }
    if (!started.running()) {
        fail("the program ended during the measurement");
    }
    const double peakMb = statusMegabytes(pid, "VmHWM");
    const double anonMb = statusMegabytes(pid, "RssAnon");
    const double fileMb = statusMegabytes(pid, "RssFile");
    const double shmemMb = statusMegabytes(pid, "RssShmem");

    if (playGame) {
        tapKey(display, XK_Escape, KEY_HOLD_MS);
        const auto escaped = Clock::now();
        while (started.standardOutput().find(GAME_ENDED_LINE) == std::string::npos) {
            if (secondsSince(escaped) * 1000.0 > GAME_END_TIMEOUT_MS) {
                endGame(started);
                fail("Return on the menu did not start a game");
            }
            std::this_thread::sleep_for(SLOW_POLL);
        }
        // Space leaves the game-over screen for the menu, still on its first
        // entry; the third entry is the credits.
        tapKey(display, XK_space, KEY_HOLD_MS);
        std::this_thread::sleep_for(KEY_SPACING);
        tapKey(display, XK_Down, ARROW_HOLD_MS);
        std::this_thread::sleep_for(KEY_SPACING);
        tapKey(display, XK_Down, ARROW_HOLD_MS);
        std::this_thread::sleep_for(KEY_SPACING);
        tapKey(display, XK_Return, KEY_HOLD_MS);
        std::this_thread::sleep_for(std::chrono::duration<double>(SETTLE_SECONDS));
        credits = measureCpu(pid, idleSeconds);
        if (!started.running()) {
            fail("the program ended on its way to the credits (a key tap missed or doubled)");
        }
    }
    endGame(started);
    XCloseDisplay(display);

    std::printf("first_frame_ms %.1f\n", firstFrameMs);
    printCpu("idle_cpu_percent", idle);
    if (playGame) {
        printCpu("credits_cpu_percent", credits);
        printCpu("game_cpu_percent", inGame);
    }
    std::printf("peak_rss_mb %.1f\n", peakMb);
    std::printf("rss_anon_mb %.1f\n", anonMb);
    std::printf("rss_file_mb %.1f\n", fileMb);
    std::printf("rss_shmem_mb %.1f\n", shmemMb);
    return EXIT_SUCCESS;
}
