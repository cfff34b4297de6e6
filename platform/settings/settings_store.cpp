// The settings back end of the game: the player's settings file, read once and
// replaced whole at each change.
#include "platform/settings/settings_store.h"

#include "platform/settings/settings_file.h"

#include "platform/files.h"
#include "platform/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace settings {

namespace {

// Beside controls.conf, in the player's folder of this game (files::configFilePath).
constexpr const char* SETTINGS_FILE_NAME = "settings.conf";
// The XDG base directories make a missing folder with this mode.
constexpr mode_t NEW_FOLDER_MODE = 0700;
constexpr const char* FOR_THIS_RUN = "; the new settings last until the game is closed";

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Makes `folder` and any folder missing above it. Something other than a
// folder in the way is left for the save to fail on.
bool makeFolders(const std::string& folder) {
    if (::mkdir(folder.c_str(), NEW_FOLDER_MODE) == 0 || errno == EEXIST) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    const std::string above = files::folderOf(folder);
    if (above == folder || !makeFolders(above)) {
        return false;
    }
    return ::mkdir(folder.c_str(), NEW_FOLDER_MODE) == 0 || errno == EEXIST;
}

} // namespace

SettingsStore::SettingsStore(std::string path, bool (*replaying)())
    : path(std::move(path)), replaying(replaying) {}

const Settings& SettingsStore::current() {
    readOnce();
    return held;
}

void SettingsStore::readOnce() {
    if (read || path.empty()) {
        read = true;
        return;
    }
    read = true;
    std::string bytes;
    if (!files::readWhole(path, MAX_FILE_BYTES, bytes)) {
        const int error = errno;
        if (error == ENOENT) {
            return; // no file yet: the defaults, said nowhere
        }
        // A folder is not a settings file either.
        const std::string why = error == EFBIG
                                    ? "longer than " + std::to_string(MAX_FILE_BYTES) + " bytes"
                                    : files::readFailureText(error == EISDIR ? EINVAL : error);
        say(path + ": cannot be read (" + why + "); the default settings stay");
        keptBecause = "it could not be read";
        return;
    }
    const SettingsFile file = readSettingsFile(bytes);
    held = file.settings;
    if (file.problems.empty()) {
        return;
    }
    for (const FileProblem& problem : file.problems) {
        const std::string where = problem.line == 0 ? "" : ":" + std::to_string(problem.line);
        std::printf("%s%s: %s\n", path.c_str(), where.c_str(), problem.text.c_str());
    }
    std::fflush(stdout);
    keptBecause = "it has lines the game could not read (mend or remove them to have settings "
                  "saved)";
}

void SettingsStore::change(const Settings& changed) {
    readOnce();
    if (changed == held) {
        return;
    }
    held = changed;
    if (replaying()) {
        return; // a replay touches none of the player's files
    }
    if (path.empty() || keptBecause != nullptr) {
        if (!keptSaid) {
            say(path.empty() ? std::string("The settings cannot be saved: neither XDG_CONFIG_HOME "
                                           "nor HOME is an absolute path") +
                                   FOR_THIS_RUN
                             : path + ": kept as it is, since " + keptBecause + FOR_THIS_RUN);
            keptSaid = true;
        }
        return;
    }
    save();
}

// Written in place, a full disk or a kill would leave half a file, and two
// copies of the game could interleave theirs: it is replaced whole, so the
// last save wins.
void SettingsStore::save() {
    if (makeFolders(files::folderOf(path)) && files::replaceWhole(path, settingsFileText(held))) {
        failureSaid.clear();
        return;
    }
    // Said once for as long as saves fail alike: a held arrow must not flood the console.
    const std::string failure =
        path + ": cannot be saved (" + std::strerror(errno) + ")" + FOR_THIS_RUN;
    if (failure != failureSaid) {
        say(failure);
        failureSaid = failure;
    }
}

namespace {

SettingsStore& store() {
    static SettingsStore theStore(filePath(), journal::replaying);
    return theStore;
}

} // namespace

const Settings& current() {
    return store().current();
}

void change(const Settings& changed) {
    store().change(changed);
}

std::string filePath() {
    return files::configFilePath(SETTINGS_FILE_NAME);
}

} // namespace settings
