/*
 * Turns the player's controls file into the key bindings that live key polls consult. The first
 * poll reads and binds the file and prints its notes; later polls reuse that result, so an edit to
 * the file takes effect only in the next run. The current screen is kept apart from the bindings,
 * so changing it merely selects another set of sources.
 */
#include "platform/keys/live_controls.h"

#include "platform/keys/controls_file.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char* CONTROLS_FILE_NAME = "controls.conf";
// Far beyond any controls file; a bigger one is not one.
constexpr std::size_t MAX_FILE_BYTES = 64 * 1024;

InputScreen currentScreen = InputScreen::Menu;

// The whole file, or why not.
bool readWhole(const std::string& path, std::string& bytes, std::string& why) {
    if (files::readWhole(path, MAX_FILE_BYTES, bytes)) {
        return true;
    }
    if (errno == EFBIG) {
        why = "longer than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    } else {
        // A folder is not a controls file either.
        why = files::readFailureText(errno == EISDIR ? EINVAL : errno);
    }
    return false;
}

const Controls& liveControls() {
    static const Controls controls = [] {
        std::vector<std::string> lines;
        Controls read = controlsFrom(controlsFilePath(), lines);
        for (const std::string& line : lines) {
            std::printf("%s\n", line.c_str());
        }
        // Without the flush, notes sent to a pipe or a file could sit in the buffer while the game
        // runs.
        std::fflush(stdout);
        return read;
    }();
    return controls;
}

} // namespace

std::string controlsFilePath() {
    return files::configFilePath(CONTROLS_FILE_NAME);
}

Controls controlsFrom(const std::string& path, std::vector<std::string>& consoleLines) {
    Controls controls;
    if (path.empty()) {
        return controls;
    }
    std::string bytes;
    std::string why;
    if (!readWhole(path, bytes, why)) {
        // This access call sets errno anew, which is why the read's own failure is already in
        // words. Only ENOENT here is silent; a folder of that name exists, so it gets a line.
        if (access(path.c_str(), F_OK) == 0 || errno != ENOENT) {
            consoleLines.push_back(path + ": cannot be read (" + why + "); the default keys stay");
        }
        return controls;
    }
    const ControlsFile file = readControlsFile(bytes);
    std::vector<ControlsNote> notes = file.problems;
    for (ControlsNote& clash : controls.bind(file.lines)) {
        notes.push_back(std::move(clash));
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const ControlsNote& a, const ControlsNote& b) { return a.line < b.line; });
    for (const ControlsNote& note : notes) {
        consoleLines.push_back(path + ":" + std::to_string(note.line) + ": " + note.text);
    }
    return controls;
}

const KeySources& liveKeySources(int virtualKey) {
    return liveControls().sourcesFor(currentScreen, virtualKey);
}

void setInputScreen(InputScreen screen) {
    currentScreen = screen;
}

InputScreen currentInputScreen() {
    return currentScreen;
}
