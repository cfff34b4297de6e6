/*
 * Turns the text of the controls file into bindings and a list of problems. Each line goes through
 * readLine, which ignores blanks and comments and otherwise adds either one binding or one
 * problem. A faulty line is dropped whole and reading goes on with the next. Line numbers travel
 * with both results, so that console notes can point at them.
 */
#include "platform/keys/controls_file.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr char COMMENT = '#';
constexpr char EQUALS = '=';
// Includes the carriage return, so lines ending in CR LF read the same as those ending in LF.
constexpr std::string_view BLANKS = " \t\r\v\f";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(BLANKS, at)) != std::string_view::npos) {
        // The last word has no blank after it; the minimum turns npos into the end of the text.
        const std::size_t end = std::min(text.find_first_of(BLANKS, at), text.size());
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// A name as the console shows it: bytes outside printable ASCII escaped.
std::string quoted(std::string_view name) {
    std::string text = "\"";
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') {
            // Room for the backslash, the x, two hex digits and the closing NUL: a tab gives \x09.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// Keysym names are printable ASCII; anything else is no key (and a NUL byte
// would cut the name short for Xlib).
std::optional<KeySymbol> keyNamed(std::string_view name) {
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
    if (!printable) {
        return std::nullopt;
    }
    // Copied into a string first, because a view into the file has no NUL after the name.
    const KeySym key = XStringToKeysym(std::string(name).c_str());
    if (key == NoSymbol) {
        return std::nullopt;
    }
    return key;
}

// One line without its comment: a binding, or the problem that stops it.
void readLine(std::string_view text, int line, ControlsFile& file) {
    // The comment goes first, so an equals sign inside it is not seen. The # key itself must be
    // written by name, as numbersign.
    text = trimmed(text.substr(0, text.find(COMMENT)));
    if (text.empty()) {
        return;
    }
    const std::size_t equals = text.find(EQUALS);
    if (equals == std::string_view::npos) {
        file.problems.push_back({line, "not \"action = keys\": " + quoted(text)});
        return;
    }
    const std::string_view name = trimmed(text.substr(0, equals));
    if (name.empty() || words(name).size() != 1) {
        file.problems.push_back({line, "not \"action = keys\": " + quoted(text)});
        return;
    }
    const std::optional<Action> action = actionNamed(name);
    if (!action) {
        file.problems.push_back({line, "unknown action " + quoted(name)});
        return;
    }
    // Only the first equals sign divides the line: "left = a = b" yields the words a, = and b, and
    // = is refused as a key name.
    const std::vector<std::string_view> keyNames = words(text.substr(equals + 1));
    const std::string keeps = "; " + std::string(actionName(*action)) + " keeps its keys";
    if (keyNames.empty()) {
        file.problems.push_back({line, "no key given" + keeps});
        return;
    }
    ActionKeys binding{*action, {}, line};
    // All unknown names are gathered before the line is refused, so one problem lists them
    // together; the valid keys beside them are not bound either.
    std::string unknown;
    for (std::string_view keyName : keyNames) {
        if (const std::optional<KeySymbol> key = keyNamed(keyName)) {
            binding.keys.push_back(*key);
        } else {
            unknown += (unknown.empty() ? "" : ", ") + quoted(keyName);
        }
    }
    if (!unknown.empty()) {
        file.problems.push_back({line, "unknown key name " + unknown + keeps});
        return;
    }
    file.lines.push_back(std::move(binding));
}

} // namespace

ControlsFile readControlsFile(std::string_view bytes) {
    ControlsFile file;
    int line = 1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // A last line without a newline ends at the end of the bytes. One that has it adds no
        // empty line after it, because `start` then equals the size.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        readLine(bytes.substr(start, end - start), line, file);
        start = end + 1;
        ++line;
    }
    return file;
}
