// Between the platform's input back ends and the tests only: the reader of the
// player's controls file. Each line binds one action to one or more keys by
// their X keysym names, e.g. "rotate = Up Alt_L"; "#" starts a comment.
#pragma once

#include "platform/keys/controls.h"

#include <string_view>
#include <vector>

struct ControlsFile {
    std::vector<ActionKeys> lines; // the good lines, in order
    std::vector<ControlsNote> problems;
};

// Decodes the file's bytes. A line with a problem binds nothing, so its action
// keeps what it had.
ControlsFile readControlsFile(std::string_view bytes);
