// Which screen the display pass is showing, and the score handed from a game to
// the screens after it.
#pragma once

using AppState = int;

constexpr AppState STATE_PLAY = 0;
constexpr AppState STATE_HIGH_SCORES = 1;
constexpr AppState STATE_CREDITS = 2;
constexpr AppState STATE_QUIT = 3;
constexpr AppState STATE_NONE = 4;
constexpr AppState STATE_MENU = 5;
// The menu was left alone: a kept game plays as a demo.
constexpr AppState STATE_DEMO = 6;

extern AppState appState;
