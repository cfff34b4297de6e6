/*
 * Turns presses of two keys into changed settings, polled once per call. handleDesktopKeys runs
 * the hook first, then reads both keys, and passes the presses to switchDesktop unless a watch is
 * active. switchDesktop works on a copy of the current settings and stores it once, with both
 * changes in it.
 */
#include "game/desktop_keys.h"

#include "platform/key_guard.h"
#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/watch.h"
#include "platform/window.h"
#include "sound/sound.h"

namespace {

KeyPress musicKey(VK_M);
KeyPress fullScreenKey(VK_F11);
void (*frameHook)() = nullptr;

} // namespace

void onEachFrame(void (*hook)()) {
    frameHook = hook;
}

bool handleDesktopKeys() {
    if (frameHook != nullptr) {
        frameHook();
    }
    const bool musicToggled = musicKey.pressed();
    const bool fullScreenToggled = fullScreenKey.pressed();
    if (watch::active()) {
        return false;
    }
    switchDesktop(musicToggled, fullScreenToggled);
    // Only the music counts here: a full-screen press alone returns false, so a caller that
    // redraws on true does not redraw for it.
    return musicToggled;
}

void switchDesktop(bool music, bool fullScreen) {
    const bool musicToggled = music;
    const bool fullScreenToggled = fullScreen;
    if (!musicToggled && !fullScreenToggled) {
        return;
    }
    settings::Settings changed = settings::current();
    if (musicToggled) {
        changed.musicOn = !changed.musicOn;
    }
    if (fullScreenToggled) {
        // A check without a window plays the press through but has nothing to resize.
        const bool fullScreen =
            gameWindow::isOpen() ? !gameWindow::isFullScreen() : !changed.fullScreen;
        if (gameWindow::isOpen()) {
            gameWindow::setFullScreen(fullScreen);
        }
        changed.fullScreen = fullScreen;
    }
    settings::change(changed);
    if (musicToggled) {
        applySoundSettings();
    }
}
