// The player's settings file as the game keeps it: read once, said on the
// console when it is wrong, and replaced whole at each change only when that
// loses nothing. Each run of a store is a child process, as a run of the game
// is, with its console captured.
#include "platform/settings/settings_file.h"
#include "platform/settings/settings_store.h"
#include "tests/support/child_console.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using settings::Settings;
using settings::SettingsStore;

constexpr const char* FOR_THIS_RUN = "; the new settings last until the game is closed";

const Settings DEFAULTS;

Settings quiet() {
    Settings settings;
    settings.musicVolume = 2;
    settings.effectsVolume = 0;
    settings.musicOn = false;
    return settings;
}

Settings windowed() {
    Settings settings;
    settings.fullScreen = false;
    settings.pauseWhenLeft = false;
    settings.demo = false;
    return settings;
}

bool notReplaying() {
    return false;
}

// A configuration folder of its own, and the settings file's place in it.
struct ConfigFolder {
    TempDirectory directory{"zorblax-settings"};
    std::string folder = directory.file("zorblax");
    std::string path = folder + "/settings.conf";
};

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0;
}

// A regular file, a folder, a link...; 0 for nothing.
mode_t kindOf(const std::string& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 ? about.st_mode & S_IFMT : 0;
}

// What a regular file holds; "" for anything else.
std::string bytesIfAFile(const std::string& path) {
    return kindOf(path) == S_IFREG ? readFileBytes(path) : "";
}

// The names in a folder.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// What the file at `path` holds, read as the game reads it; it must have no problems.
Settings savedIn(const std::string& path) {
    const settings::SettingsFile file = settings::readSettingsFile(readFileBytes(path));
    EXPECT_TRUE(file.problems.empty()) << readFileBytes(path);
    return file.settings;
}

// One run of the game's store on `path`: `body` gets the store and returns the
// run's status (0 when all it checked held).
ChildEnd runStore(const std::string& path, const std::function<int(SettingsStore&)>& body,
                  bool (*replaying)() = notReplaying) {
    return runInChild([&] {
        SettingsStore store(path, replaying);
        return body(store);
    });
}

std::string lines(const std::vector<std::string>& each) {
    std::string all;
    for (const std::string& line : each) {
        all += line + "\n";
    }
    return all;
}

TEST(SettingsStoreTest, MissingFileGivesTheDefaultsAndNothingIsWrittenUntilAChange) {
    TempDirectory directory("zorblax-settings");
    // Neither the configuration folder nor the game's folder in it is there yet.
    const std::string config = directory.file("config");
    const std::string path = config + "/zorblax/settings.conf";

    const ChildEnd unchanged = runStore(path, [](SettingsStore& store) {
        const bool defaults = store.current() == DEFAULTS;
        store.change(DEFAULTS);
        return defaults ? 0 : 1;
    });
    EXPECT_TRUE(unchanged.exited && unchanged.status == 0) << unchanged.status;
    EXPECT_EQ(unchanged.said, "");
    EXPECT_FALSE(exists(config)) << "no change, no file and no folder";

    const ChildEnd changed = runStore(path, [](SettingsStore& store) {
        store.change(quiet());
        return store.current() == quiet() ? 0 : 1;
    });
    EXPECT_TRUE(changed.exited && changed.status == 0) << changed.status;
    EXPECT_EQ(changed.said, "");
    EXPECT_EQ(savedIn(path), quiet());
    struct stat about {};
    ASSERT_EQ(::stat((config + "/zorblax").c_str(), &about), 0);
    EXPECT_EQ(about.st_mode & 0777, 0700u);

    // The next run starts with what this one saved.
    const ChildEnd next =
        runStore(path, [](SettingsStore& store) { return store.current() == quiet() ? 0 : 1; });
    EXPECT_TRUE(next.exited && next.status == 0) << next.status;
    EXPECT_EQ(next.said, "");
}

// How a file the game cannot take gets in its way.
struct BrokenCase {
    const char* what;
    bool needsNonRoot; // root reads any file
    std::function<void(const std::string& path)> make;
    Settings read;                    // what the run starts with
    std::vector<std::string> console; // each after the path
};

TEST(SettingsStoreTest, BrokenFileIsSaidAndNeverWrittenOver) {
    const std::string tooLong(settings::MAX_FILE_BYTES + 1, '#');
    const BrokenCase cases[] = {
        {"lines the game cannot read",
         false,
         [](const std::string& path) {
             writeFile(path, "music = off\nmusic-volume = loud\njunk\n");
         },
         [] {
             Settings settings;
             settings.musicOn = false;
             return settings;
         }(),
         {":2: \"loud\" is not a whole number; music-volume stays 10",
          ":3: not \"name = value\": \"junk\"",
          ": kept as it is, since it has lines the game could not read (mend or remove them to "
          "have settings saved)" +
              std::string(FOR_THIS_RUN)}},
        {"a folder in the file's place",
         false,
         [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
         DEFAULTS,
         {": cannot be read (not a regular file); the default settings stay",
          ": kept as it is, since it could not be read" + std::string(FOR_THIS_RUN)}},
        {"too long a file",
         false,
         [&tooLong](const std::string& path) { writeFile(path, tooLong); },
         DEFAULTS,
         {": cannot be read (longer than " + std::to_string(settings::MAX_FILE_BYTES) +
              " bytes); the default settings stay",
          ": kept as it is, since it could not be read" + std::string(FOR_THIS_RUN)}},
        {"a file the player may not read",
         true,
         [](const std::string& path) {
             writeFile(path, "music = off\n");
             ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
         },
         DEFAULTS,
         {": cannot be read (Permission denied); the default settings stay",
          ": kept as it is, since it could not be read" + std::string(FOR_THIS_RUN)}},
    };
    for (const BrokenCase& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;
        }
        ConfigFolder config;
        ASSERT_EQ(::mkdir(config.folder.c_str(), 0700), 0);
        c.make(config.path);
        const mode_t kindBefore = kindOf(config.path);
        const std::string before = bytesIfAFile(config.path);

        const Settings read = c.read;
        const ChildEnd end = runStore(config.path, [&read](SettingsStore& store) {
            if (store.current() != read) {
                return 1;
            }
            store.change(quiet());
            store.change(windowed()); // said once only
            return store.current() == windowed() ? 0 : 2;
        });
        std::vector<std::string> console;
        for (const std::string& line : c.console) {
            console.push_back(config.path + line);
        }
        EXPECT_TRUE(end.exited && end.status == 0) << c.what << ": " << end.status;
        EXPECT_EQ(end.said, lines(console)) << c.what;
        EXPECT_EQ(bytesIfAFile(config.path), before) << c.what;
        EXPECT_EQ(kindOf(config.path), kindBefore) << c.what;
    }
}

// What stops a save after the run has read the file, and how it is cleared.
struct BlockedCase {
    const char* what;
    bool needsNonRoot; // root writes into any folder
    void (*block)(const ConfigFolder& config);
    void (*clear)(const ConfigFolder& config);
    const char* reason;
};

// Said once however many changes fail alike (a held arrow changes a level
// every few frames), and tried again at each.
TEST(SettingsStoreTest, FailedSaveIsSaidOnceAndTriedAgainAtTheNextChange) {
    const BlockedCase cases[] = {
        {"a file in the game folder's place", false,
         [](const ConfigFolder& config) { writeFile(config.folder, "not a folder"); },
         [](const ConfigFolder& config) { ::unlink(config.folder.c_str()); }, "Not a directory"},
        {"a read-only game folder", true,
         [](const ConfigFolder& config) { ::mkdir(config.folder.c_str(), 0500); },
         [](const ConfigFolder& config) { ::chmod(config.folder.c_str(), 0700); },
         "Permission denied"},
    };
    for (const BlockedCase& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;
        }
        ConfigFolder config;
        const ChildEnd end = runStore(config.path, [&](SettingsStore& store) {
            store.current(); // no file yet
            c.block(config);
            store.change(quiet());
            if (store.current() != quiet()) {
                return 1;
            }
            store.change(windowed());
            c.clear(config);
            store.change(quiet());
            return 0;
        });
        EXPECT_TRUE(end.exited && end.status == 0) << c.what << ": " << end.status;
        EXPECT_EQ(end.said,
                  config.path + ": cannot be saved (" + c.reason + ")" + FOR_THIS_RUN + "\n")
            << c.what;
        EXPECT_EQ(savedIn(config.path), quiet()) << c.what;
    }
}

TEST(SettingsStoreTest, LinkAtThePathIsReplacedNotFollowed) {
    struct Case {
        const char* what;
        bool targetThere;
    };
    const Case cases[] = {{"a link to a settings file", true}, {"a link to nothing", false}};
    for (const Case& c : cases) {
        ConfigFolder config;
        ASSERT_EQ(::mkdir(config.folder.c_str(), 0700), 0);
        const std::string target = config.directory.file("elsewhere.conf");
        const std::string targetText = settings::settingsFileText(quiet());
        if (c.targetThere) {
            writeFile(target, targetText);
        }
        ASSERT_EQ(::symlink(target.c_str(), config.path.c_str()), 0);

        const Settings read = c.targetThere ? quiet() : DEFAULTS;
        const ChildEnd end = runStore(config.path, [&read](SettingsStore& store) {
            if (store.current() != read) {
                return 1;
            }
            store.change(windowed());
            return 0;
        });
        EXPECT_TRUE(end.exited && end.status == 0) << c.what << ": " << end.status;
        EXPECT_EQ(end.said, "") << c.what;
        struct stat about {};
        ASSERT_EQ(::lstat(config.path.c_str(), &about), 0) << c.what;
        EXPECT_TRUE(S_ISREG(about.st_mode)) << c.what;
        EXPECT_EQ(savedIn(config.path), windowed()) << c.what;
        EXPECT_EQ(exists(target), c.targetThere) << c.what;
        if (c.targetThere) {
            EXPECT_EQ(readFileBytes(target), targetText) << c.what;
        }
    }
}

TEST(SettingsStoreTest, NothingIsSavedWhileAJournalIsReplayed) {
    ConfigFolder config;
    const ChildEnd end = runStore(
        config.path,
        [](SettingsStore& store) {
            store.change(quiet());
            return store.current() == quiet() ? 0 : 1;
        },
        [] { return true; });
    EXPECT_TRUE(end.exited && end.status == 0) << end.status;
    EXPECT_EQ(end.said, "");
    EXPECT_FALSE(exists(config.folder));
}

TEST(SettingsStoreTest, NoPlaceForTheFileIsSaidOnceAtTheFirstChange) {
    const ChildEnd end = runStore("", [](SettingsStore& store) {
        if (store.current() != DEFAULTS) {
            return 1;
        }
        store.change(quiet());
        store.change(windowed());
        return store.current() == windowed() ? 0 : 2;
    });
    EXPECT_TRUE(end.exited && end.status == 0) << end.status;
    EXPECT_EQ(end.said, "The settings cannot be saved: neither XDG_CONFIG_HOME nor HOME is an "
                        "absolute path" +
                            std::string(FOR_THIS_RUN) + "\n");
}

// Two copies of the game changing their settings at once: every save is a
// whole file, and the file ends as one of them left it.
TEST(SettingsStoreTest, TwoCopiesAtOnceLeaveAWholeFile) {
    ConfigFolder config;
    constexpr int CHANGES = 50; // even, so that each copy ends on its own settings
    const Settings lastOf[] = {windowed(), DEFAULTS};
    pid_t copies[2] = {};
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = ::fork();
        if (copies[copy] == 0) {
            SettingsStore store(config.path, notReplaying);
            for (int i = 1; i <= CHANGES; ++i) {
                store.change(i % 2 == 0 ? lastOf[copy] : quiet());
            }
            std::fflush(stdout);
            ::_exit(0);
        }
        ASSERT_GT(copies[copy], 0);
    }
    for (pid_t copy : copies) {
        int status = -1;
        ASSERT_EQ(::waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Settings saved = savedIn(config.path);
    EXPECT_TRUE(saved == lastOf[0] || saved == lastOf[1]);
    EXPECT_EQ(namesIn(config.folder), std::vector<std::string>{"settings.conf"})
        << "no temporary file is left behind";
}

// The game's own store: its place from the environment, and the file read at
// the first call only.
TEST(SettingsStoreTest, GameReadsItsFileOnceAndSavesWhereTheEnvironmentSays) {
    TempDirectory directory("zorblax-settings");
    const std::string path = directory.file("zorblax/settings.conf");
    ASSERT_EQ(::mkdir(directory.file("zorblax").c_str(), 0700), 0);
    writeFile(path, settings::settingsFileText(quiet()));

    const ChildEnd end = runInChild([&] {
        ::setenv("XDG_CONFIG_HOME", directory.path().c_str(), 1);
        if (settings::filePath() != path || settings::current() != quiet()) {
            return 1;
        }
        writeFile(path, settings::settingsFileText(DEFAULTS));
        if (settings::current() != quiet()) {
            return 2;
        }
        settings::change(windowed());
        return settings::current() == windowed() ? 0 : 3;
    });
    EXPECT_TRUE(end.exited && end.status == 0) << end.status;
    EXPECT_EQ(end.said, "");
    EXPECT_EQ(savedIn(path), windowed());
}

// The file's place follows the XDG base directories, beside the controls file.
TEST(SettingsStoreTest, FileIsLookedForInTheConfigurationFolder) {
    struct Case {
        const char* configHome; // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/tmp/config", "/home/player", "/tmp/config/zorblax/settings.conf"},
        {nullptr, "/home/player", "/home/player/.config/zorblax/settings.conf"},
        {"", "/home/player", "/home/player/.config/zorblax/settings.conf"},
        {"relative/config", "/home/player", "/home/player/.config/zorblax/settings.conf"},
        {nullptr, "relative/home", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        c.configHome ? setenv("XDG_CONFIG_HOME", c.configHome, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(settings::filePath(), c.expected)
            << (c.configHome ? c.configHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

} // namespace
