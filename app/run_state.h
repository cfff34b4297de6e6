// What a run builds up as it plays and a fresh process starts without: the
// screens' key stamps, the menu's highlight, the high-score table as read,
// the look of the blocks, the settings. A watched run plays the game's own
// loop inside this one, so that state is saved, started afresh, and put back
// afterwards. Included by app/ only.
#pragma once

#include "frontend/app_state.h"
#include "frontend/high_scores.h"
#include "frontend/menu.h"
#include "frontend/table_screen.h"
#include "game/game_stats.h"
#include "platform/settings.h"

#include <cstdint>

class RunState {
  public:
    // The state as it stands now.
    static RunState saved();
    // The state of a process that has just started, before its first frame.
    static void startFresh();
    // Puts this state back, the settings included (unsaved while a watch runs).
    void restore() const;

  private:
    AppState state = STATE_MENU;
    int menuEntry = 0;
    float menuHighlightY = 0.0f;
    Menu::Idle menuIdle;
    std::uint32_t menuKeyTime = 0;
    std::uint32_t nameKeyTime = 0;
    float cursorPhase = 0.0f;
    bool nameEntrySeen = false;
    std::uint32_t fallTime = 0;
    std::uint32_t styleKeyTime = 0;
    std::uint32_t brickKeyTime = 0;
    std::uint32_t pauseKeyTime = 0;
    int score = 0;
    std::uint32_t frameReleaseTime = 0;
    int blockStyle = 0;
    float boardSpin = 0.0f;
    float previewSpin = 0.0f;
    HighScoreTable table;
    TableScreen tableVisit;
    GameStats lastGame;
    settings::Settings savedSettings;
};
