// Between the platform's settings back end, its tests and its fuzz target
// only: the reader and the writer of the player's settings file, pure (no file
// is touched here). The file is text in the manner of controls.conf: one
// "name = value" a line, "#" starts a comment, blank lines are nothing; its
// names, their values and what they mean are the table KEYS in
// settings_file.cpp. Anything not given keeps its default.
#pragma once

#include "platform/settings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Far beyond any settings file; a longer one is not one.
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;
// A file of junk would otherwise fill the console: past this many problems,
// one more says how many lines were not listed.
constexpr std::size_t MAX_LISTED_PROBLEMS = 20;

// A problem of one line of the file, for the console; line 0 is the file as a
// whole (too long).
struct FileProblem {
    int line;
    std::string text;
};

struct SettingsFile {
    Settings settings;                 // the defaults, with what the good lines say
    std::vector<FileProblem> problems; // at most one a line, in line order
};

// Decodes the file's bytes. A line with a problem changes nothing, except a
// name given again, whose later line wins. Beyond the input it allocates only a
// bounded amount: the problems are capped, and so is the part of a line each
// shows.
SettingsFile readSettingsFile(std::string_view bytes);

// The whole file for `settings`, with a comment for each line; it reads back as
// the same settings with no problems. A volume outside 0 to MAX_LEVEL is
// written as the nearer end.
std::string settingsFileText(const Settings& settings);

} // namespace settings
