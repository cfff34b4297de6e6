/*
 * Copies the globals that a run changes into a RunState and back again, so that a watched run can
 * use them in between. saved and restore must cover the same fields: one missing from either would
 * let the watched run's value leak into the player's, or be reset to its default.
 */
#include "app/run_state.h"

#include "app/frame_limiter.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "game/brick.h"
#include "game/game.h"
#include "game/game_runner.h"
#include "game/pause_screen.h"
#include "render/game_scene.h"

RunState RunState::saved() {
    RunState now;
    now.state = appState;
    now.menuEntry = mainMenu.selectedEntry();
    now.menuHighlightY = mainMenu.scene.highlightY;
    now.menuIdle = mainMenu.idle();
    now.menuKeyTime = lastMenuKeyTime;
    now.nameKeyTime = lastNameKeyTime;
    now.cursorPhase = colourPhase;
    now.nameEntrySeen = nameEntryOpened;
    now.fallTime = lastFallTime;
    now.styleKeyTime = lastStyleKeyTime;
    now.brickKeyTime = lastBrickKeyTime;
    now.pauseKeyTime = lastPauseKeyTime;
    now.score = lastScore;
    now.frameReleaseTime = FrameLimiter::lastReleaseTime;
    now.blockStyle = displayStyle;
    now.boardSpin = boardAngle;
    now.previewSpin = previewAngle;
    now.table = highScores;
    now.tableVisit = tableScreen;
    now.lastGame = gameRunner.lastGameStats();
    now.savedSettings = settings::current();
    return now;
}

void RunState::startFresh() {
    // A default RunState holds what every one of these starts the process as.
    RunState fresh;
    // The settings are the exception to starting afresh: a default value here would replace the
    // player's current ones when restore applies them.
    fresh.savedSettings = settings::current();
    fresh.restore();
}

void RunState::restore() const {
    appState = state;
    mainMenu.select(menuEntry);
    mainMenu.scene.highlightY = menuHighlightY;
    mainMenu.setIdle(menuIdle);
    lastMenuKeyTime = menuKeyTime;
    lastNameKeyTime = nameKeyTime;
    colourPhase = cursorPhase;
    nameEntryOpened = nameEntrySeen;
    lastFallTime = fallTime;
    lastStyleKeyTime = styleKeyTime;
    lastBrickKeyTime = brickKeyTime;
    lastPauseKeyTime = pauseKeyTime;
    lastScore = score;
    FrameLimiter::lastReleaseTime = frameReleaseTime;
    displayStyle = blockStyle;
    boardAngle = boardSpin;
    previewAngle = previewSpin;
    highScores = table;
    tableScreen = tableVisit;
    // A RunState holds no game in progress, only the last game's statistics, so the runner's game
    // is discarded rather than put back.
    gameRunner.discard();
    gameRunner.restoreLastGameStats(lastGame);
    settings::change(savedSettings);
}
