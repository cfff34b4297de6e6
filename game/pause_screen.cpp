/*
 * Holds a game still in a loop of its own until the player resumes or ends it. pauseAsked tells
 * the game when to call runPause, which polls the keys, lets takeArrow move the chosen line or
 * change its setting, and redraws from the current settings. A resumed game first goes through the
 * countdown; an ended one skips it. Both ways out report the time that passed, start the music
 * again and put the input screen back to the game's.
 */
#include "game/pause_screen.h"

#include "game/desktop_keys.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/watch.h"
#include "sound/sound.h"

#include <algorithm>

std::uint32_t lastPauseKeyTime = 0;

namespace {

// A pause starts, and ends, only when the pause key goes down.
KeyPress pauseKey(VK_PAUSE);

PauseInfo infoFor(PauseLine chosen) {
    const settings::Settings& now = settings::current();
    PauseInfo info;
    info.chosen = chosen;
    info.musicVolume = now.musicVolume;
    info.effectsVolume = now.effectsVolume;
    info.musicOn = now.musicOn;
    info.pauseWhenLeft = now.pauseWhenLeft;
    return info;
}

// Left (-1) or Right (+1) on the chosen line; the effects play one sound at
// their new level, so the player hears it.
void changeLine(PauseLine line, int step) {
    settings::Settings changed = settings::current();
    const auto stepped = [step](int level) {
        return std::clamp(level + step, 0, settings::MAX_LEVEL);
    };
    switch (line) {
    case PauseLine::MusicVolume:
        changed.musicVolume = stepped(changed.musicVolume);
        break;
    case PauseLine::EffectsVolume:
        changed.effectsVolume = stepped(changed.effectsVolume);
        break;
    case PauseLine::PauseWhenLeft:
        // A switch has no direction, so Left and Right both flip it.
        changed.pauseWhenLeft = !changed.pauseWhenLeft;
        break;
    }
    // A volume already at 0 or MAX_LEVEL stays there after clamping, so the copy equals the
    // current settings and nothing is saved or played.
    if (changed == settings::current()) {
        return;
    }
    settings::change(changed);
    applySoundSettings();
    if (line == PauseLine::EffectsVolume) {
        brickRotateSound.play();
    }
}

PauseLine lineAfter(PauseLine line, int step) {
    const int next = (static_cast<int>(line) + step + PAUSE_LINE_COUNT) % PAUSE_LINE_COUNT;
    return static_cast<PauseLine>(next);
}

// One arrow per frame at most, under the guard; true when the screen changed.
bool takeArrow(PauseLine& chosen) {
    KeyGuard guard(lastPauseKeyTime, KEY_GUARD_MS);
    const int arrows[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
    // The order matters when several arrows are down: the first one that is ready acts and the
    // rest are not asked.
    for (const int arrow : arrows) {
        if (!guard.ready(arrow)) {
            continue;
        }
        guard.renew();
        if (arrow == VK_UP || arrow == VK_DOWN) {
            chosen = lineAfter(chosen, arrow == VK_UP ? -1 : 1);
        } else {
            changeLine(chosen, arrow == VK_LEFT ? -1 : 1);
        }
        return true;
    }
    return false;
}

} // namespace

bool pauseAsked() {
    // Both are polled on every frame, so the calls do not hang on which is down.
    const bool pressed = pauseKey.pressed();
    const bool left = isKeyDown(VK_WINDOW_LEFT);
    return pressed || left;
}

PauseEnd runPause(GameView& view, const StillBoard& board, std::uint32_t& stoodStillMs) {
    setInputScreen(InputScreen::Pause);
    pauseMusic();
    const std::uint32_t start = GetTickCount();
    PauseLine chosen = PauseLine::MusicVolume;
    bool changed = true; // the first frame draws
    PauseEnd end = PauseEnd::Resumed;
    for (;;) {
        // The call stands left of ||, so the keys are polled even when changed is already true;
        // takeArrow below is written the same way.
        changed = handleDesktopKeys() || changed;
        if (isKeyDown(VK_ESCAPE)) {
            end = PauseEnd::GameEnded;
            break;
        }
        if (pauseKey.pressed()) {
            break;
        }
        changed = takeArrow(chosen) || changed;
        if (watch::showsFrame()) {
            view.pausedFrame(board.grid, board.columns, board.rows, board.score, infoFor(chosen),
                             changed);
            // Cleared only after a frame was drawn, so a change made on a skipped frame is still
            // reported to the next drawn one.
            changed = false;
        }
    }
    std::uint32_t now = GetTickCount();
    if (end == PauseEnd::Resumed) {
        const std::uint32_t countStart = now;
        while (now - countStart < COUNT_FROM * COUNT_STEP_MS) {
            handleDesktopKeys();
            // With 3 steps of 500 ms, 0 to 499 ms shows 3, 500 to 999 shows 2 and 1000 to 1499
            // shows 1. The loop condition ends it before 0 could appear.
            const int count = COUNT_FROM - static_cast<int>((now - countStart) / COUNT_STEP_MS);
            if (watch::showsFrame()) {
                view.countdownFrame(board.grid, board.columns, board.rows, board.score,
                                    board.nextKind, count);
            }
            now = GetTickCount();
        }
    }
    // Here now is the reading that ended the countdown, or the one taken right after Escape. The
    // unsigned difference stays right when the tick count wraps.
    stoodStillMs = now - start;
    resumeMusic();
    setInputScreen(InputScreen::Game);
    return end;
}
