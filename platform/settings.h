// The player's settings: the volumes, the music on or off, full screen or a
// window, and whether leaving the window pauses a game. Kept in
// $XDG_CONFIG_HOME/zorblax/settings.conf (else ~/.config/zorblax/), a text
// file in the style of controls.conf whose names and values are listed in
// platform/settings/settings_file.cpp. Any layer may include this. The game
// links the file's back end (platform/settings/settings_store.cpp); the tests
// link a fake that keeps them in memory (tests/fake/fake_settings.cpp).
#pragma once

#include <string>

namespace settings {

// Both volumes run from 0 (silent) to MAX_LEVEL, where music and effects play
// as loud as a game without settings does.
constexpr int MAX_LEVEL = 10;

struct Settings {
    int musicVolume = MAX_LEVEL;
    int effectsVolume = MAX_LEVEL;
    bool musicOn = true;
    bool fullScreen = true;
    bool pauseWhenLeft = true;
    // Whether the menu, left alone, shows a kept game as a demo.
    bool demo = true;

    bool operator==(const Settings& other) const {
        return musicVolume == other.musicVolume && effectsVolume == other.effectsVolume &&
               musicOn == other.musicOn && fullScreen == other.fullScreen &&
               pauseWhenLeft == other.pauseWhenLeft && demo == other.demo;
    }
    bool operator!=(const Settings& other) const { return !(*this == other); }
};

// The settings, read from the file at the first call: the defaults above for
// whatever the file does not say or says wrongly. Each problem of the file is
// one console line naming the file, the line and the problem.
const Settings& current();

// Makes `changed` the current settings and saves them at once, the whole file
// replaced in one rename (any missing folder made). Nothing is saved when
// nothing changed or while a journal is replayed; a file that had problems
// when read is never written over, and without a place nothing is saved (one
// console line says so, at the first change). A save that fails says so in one
// line and is tried again at the next change; the settings still hold for this
// run.
void change(const Settings& changed);

// Where the settings live; "" when neither XDG_CONFIG_HOME nor HOME is an
// absolute path.
std::string filePath();

} // namespace settings
