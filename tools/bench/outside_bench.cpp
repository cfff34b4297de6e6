/*
 * Keys go to the X server as real timed presses, and the caller blocks for the whole hold.
 */
#include "outside_bench.h"

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
    // Exiting here runs no destructors of the caller's locals.
    std::exit(EXIT_FAILURE);
}

double secondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void tapKey(Display* display, KeySym key, int holdMs) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Flushes the press before the sleep; left buffered, it would reach the server together with
    // the release.
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}
