// Between the key back end, the journal's services (which poll the viewer's
// keys on their own screen) and their tests only: the player's controls as the
// game runs, read once from the controls file at the first key poll, and the
// screen the player is on.
#pragma once

#include "platform/keys/controls.h"

#include <string>
#include <vector>

// $XDG_CONFIG_HOME/zorblax/controls.conf, else ~/.config/zorblax/controls.conf;
// empty when neither place can be named.
std::string controlsFilePath();

// The controls a file gives, with the console lines it calls for. A missing
// file gives the defaults silently; a file that cannot be read, the defaults
// and one line.
Controls controlsFrom(const std::string& path, std::vector<std::string>& consoleLines);

// What answers for the virtual key on the current screen.
const KeySources& liveKeySources(int virtualKey);

// The screen last told by setInputScreen (the menu until then).
InputScreen currentInputScreen();
