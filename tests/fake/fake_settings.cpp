// The settings back end of the tests: kept in memory, never in a file, so no
// test reads or writes a player's settings.
#include "platform/settings.h"

namespace {
settings::Settings held;
}

const settings::Settings& settings::current() {
    return held;
}

void settings::change(const Settings& changed) {
    held = changed;
}

std::string settings::filePath() {
    return {};
}
