// The screen the player is on, told to the platform from above so that a
// player's chosen keys and the pad's buttons answer for the right virtual keys
// there. Any layer may include this; the call goes downward only.
#pragma once

enum class InputScreen {
    Menu,
    Game,
    NameEntry,
    ScoreScreen, // the high-score table, the game-over screen and the credits
    Pause,       // a paused game
    Watching,    // a watched game's own keys: pause, speed, end (platform/watch.h)
};

constexpr int INPUT_SCREEN_COUNT = 6;

// Called when a screen starts (the menu at each of its updates). Until the
// first call, the player is on the menu.
void setInputScreen(InputScreen screen);

// A short rumble on every pad that can rumble; nothing without one.
void rumblePads();
