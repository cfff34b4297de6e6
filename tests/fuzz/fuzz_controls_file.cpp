// Any bytes as the player's controls file: every line is read as a binding or
// reported as a problem, never both, and the bindings it gives leave no key
// doing two things on one screen.
#include "platform/keys/controls_file.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

namespace {

constexpr int VIRTUAL_KEYS[] = {VK_RETURN, VK_MENU, VK_ESCAPE, VK_SPACE,
                                VK_LEFT,   VK_UP,   VK_RIGHT,  VK_DOWN};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ControlsFile file = readControlsFile(bytes);

    std::set<int> seen;
    int lastLine = 0;
    for (const ActionKeys& line : file.lines) {
        require(line.line > lastLine && !line.keys.empty());
        lastLine = line.line;
        seen.insert(line.line);
    }
    for (const ControlsNote& problem : file.problems) {
        require(problem.line >= 1 && !problem.text.empty());
        require(seen.insert(problem.line).second); // one problem a line, on no bound line
    }

    Controls controls;
    for (const ControlsNote& clash : controls.bind(file.lines)) {
        require(!clash.text.empty());
    }
    // The keys a screen polls (those a pad can press too) share no key.
    for (int screen = 0; screen < INPUT_SCREEN_COUNT; ++screen) {
        std::set<KeySymbol> used;
        for (int virtualKey : VIRTUAL_KEYS) {
            const KeySources& sources =
                controls.sourcesFor(static_cast<InputScreen>(screen), virtualKey);
            if (sources.padInputs.empty()) {
                continue;
            }
            for (KeySymbol key : sources.keys) {
                require(used.insert(key).second);
            }
        }
    }
    return 0;
}
