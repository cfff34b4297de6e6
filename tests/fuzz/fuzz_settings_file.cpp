// Any bytes as the player's settings file: the problems name lines of the file,
// one a line at most and capped in number, and the settings it gives, written
// and read again, are the same with no problems.
#include "platform/settings/settings_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Lines as the reader counts them: a last line needs no newline.
int lineCount(std::string_view bytes) {
    int lines = 0;
    for (char c : bytes) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const settings::SettingsFile file = settings::readSettingsFile(bytes);

    require(file.problems.size() <= settings::MAX_LISTED_PROBLEMS + 1);
    if (size > settings::MAX_FILE_BYTES) {
        require(file.problems.size() == 1 && file.problems[0].line == 0);
    } else {
        const int lines = lineCount(bytes);
        int lastLine = 0;
        for (const settings::FileProblem& problem : file.problems) {
            require(problem.line > lastLine && problem.line <= lines && !problem.text.empty());
            lastLine = problem.line;
        }
    }

    const settings::Settings& read = file.settings;
    for (int level : {read.musicVolume, read.effectsVolume}) {
        require(level >= 0 && level <= settings::MAX_LEVEL);
    }
    const settings::SettingsFile again =
        settings::readSettingsFile(settings::settingsFileText(read));
    require(again.problems.empty() && again.settings == read);
    return 0;
}
