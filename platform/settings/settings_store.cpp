// Placeholder: the defaults, until the file is read and written.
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
