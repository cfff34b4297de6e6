#include "platform/settings/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace settings {

namespace {

constexpr char COMMENT = '#';
constexpr char EQUALS = '=';
constexpr std::string_view BLANKS = " \t\r\v\f";
constexpr std::string_view ON = "on";
constexpr std::string_view OFF = "off";
// A problem shows no more of a name or a value than this.
constexpr std::size_t MAX_SHOWN_BYTES = 40;

// One name of the file: a volume or a switch.
struct Key {
    const char* name;
    int Settings::*level;  // a volume, 0 to MAX_LEVEL; or
    bool Settings::*onOff; // a switch, on or off
    const char* meaning;   // a written file's comment above it, less the values it takes
};

// The file's names, in the order the game writes them.
constexpr Key KEYS[] = {
    {"music", nullptr, &Settings::musicOn, "Music in the menus and games"},
    {"music-volume", &Settings::musicVolume, nullptr, "How loud the music plays"},
    {"effects-volume", &Settings::effectsVolume, nullptr, "How loud the sound effects play"},
    {"full-screen", nullptr, &Settings::fullScreen,
     "Playing on the whole screen rather than in a window"},
    {"pause-when-left", nullptr, &Settings::pauseWhenLeft,
     "Pausing a game while its window is left (another window takes the keys,\n"
     "# or it is hidden)"},
    {"demo", nullptr, &Settings::demo,
     "Showing a kept game as a demo when the menu is left alone a while"},
};
constexpr std::size_t KEY_COUNT = std::size(KEYS);

constexpr const char* HEADER =
    "# Zorblax's settings, as the game last saved them. Each line is\n"
    "# \"name = value\"; \"#\" starts a comment. The game reads this file\n"
    "# when it starts and writes it anew whenever a setting changes, so\n"
    "# edit it while the game is closed. The game says on its console which\n"
    "# lines it cannot read, and then leaves the file as it is.\n";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// A name or a value as the console shows it: its start only, bytes outside
// printable ASCII escaped.
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char c : text.substr(0, MAX_SHOWN_BYTES)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown + (text.size() > MAX_SHOWN_BYTES ? "...\"" : "\"");
}

const Key* keyNamed(std::string_view name) {
    const auto found = std::find_if(std::begin(KEYS), std::end(KEYS),
                                    [name](const Key& key) { return name == key.name; });
    return found == std::end(KEYS) ? nullptr : found;
}

std::string valueText(const Settings& settings, const Key& key) {
    if (key.level != nullptr) {
        return std::to_string(std::clamp(settings.*key.level, 0, MAX_LEVEL));
    }
    return std::string(settings.*key.onOff ? ON : OFF);
}

// Sets `key` from `value`; or returns why not.
std::string setFrom(std::string_view value, const Key& key, Settings& settings) {
    if (value.empty()) {
        return "no value given";
    }
    if (key.onOff != nullptr) {
        if (value != ON && value != OFF) {
            return quoted(value) + " is not on or off";
        }
        settings.*key.onOff = value == ON;
        return {};
    }
    int level = 0;
    const char* end = value.data() + value.size();
    // A number too big for an int still ends where its digits do: it is whole,
    // and out of range.
    const auto [stop, error] = std::from_chars(value.data(), end, level);
    const bool whole = stop == end && error != std::errc::invalid_argument;
    if (!whole) {
        return quoted(value) + " is not a whole number";
    }
    if (error == std::errc::result_out_of_range || level < 0 || level > MAX_LEVEL) {
        return quoted(value) + " is out of range (0 to " + std::to_string(MAX_LEVEL) + ")";
    }
    settings.*key.level = level;
    return {};
}

struct Reading {
    SettingsFile file;
    int setOnLine[KEY_COUNT] = {}; // the good line each name had last, 0 for none
    std::size_t problemCount = 0;
};

void note(Reading& reading, int line, std::string text) {
    // One more than listed, so that a single problem past the cap is listed
    // rather than summed up.
    if (++reading.problemCount <= MAX_LISTED_PROBLEMS + 1) {
        reading.file.problems.push_back({line, std::move(text)});
    }
}

// One line without its comment: a setting, or the problem that stops it.
void readLine(std::string_view text, int line, Reading& reading) {
    text = trimmed(text.substr(0, text.find(COMMENT)));
    if (text.empty()) {
        return;
    }
    const std::size_t equals = text.find(EQUALS);
    const std::string_view name =
        equals == std::string_view::npos ? std::string_view() : trimmed(text.substr(0, equals));
    if (name.empty() || name.find_first_of(BLANKS) != std::string_view::npos) {
        note(reading, line, "not \"name = value\": " + quoted(text));
        return;
    }
    const Key* key = keyNamed(name);
    if (key == nullptr) {
        note(reading, line, "unknown setting " + quoted(name));
        return;
    }
    Settings& settings = reading.file.settings;
    const std::string why = setFrom(trimmed(text.substr(equals + 1)), *key, settings);
    if (!why.empty()) {
        note(reading, line, why + "; " + key->name + " stays " + valueText(settings, *key));
        return;
    }
    int& setOn = reading.setOnLine[key - KEYS];
    if (setOn != 0) {
        note(reading, line,
             std::string(key->name) + " was set on line " + std::to_string(setOn) +
                 " already; the later line wins");
    }
    setOn = line;
}

} // namespace

SettingsFile readSettingsFile(std::string_view bytes) {
    Reading reading;
    if (bytes.size() > MAX_FILE_BYTES) {
        note(reading, 0,
             "longer than " + std::to_string(MAX_FILE_BYTES) + " bytes: not a settings file");
        return reading.file;
    }
    int line = 1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        readLine(bytes.substr(start, end - start), line, reading);
        start = end + 1;
        ++line;
    }
    std::vector<FileProblem>& problems = reading.file.problems;
    if (reading.problemCount > problems.size()) {
        FileProblem& last = problems.back();
        last.text = "problems on this line and " +
                    std::to_string(reading.problemCount - MAX_LISTED_PROBLEMS - 1) +
                    " more after it, not listed here";
    }
    return reading.file;
}

std::string settingsFileText(const Settings& settings) {
    std::string text = HEADER;
    for (const Key& key : KEYS) {
        text += "\n# " + std::string(key.meaning);
        if (key.level != nullptr) {
            text += ", from 0 (silent) to " + std::to_string(MAX_LEVEL) + ".\n";
        } else {
            text += ": " + std::string(ON) + " or " + std::string(OFF) + ".\n";
        }
        text += std::string(key.name) + " = " + valueText(settings, key) + "\n";
    }
    return text;
}

} // namespace settings
