#include "game/desktop_keys.h"

#include "platform/platform.h"
#include "platform/settings.h"
#include "platform/window.h"
#include "sound/sound.h"

namespace {

// Whether each key was down at its last poll: a press acts when it goes down.
bool musicKeyHeld = false;
bool fullScreenKeyHeld = false;

bool pressed(int virtualKey, bool& held) {
    const bool down = isKeyDown(virtualKey);
    const bool wentDown = down && !held;
    held = down;
    return wentDown;
}

} // namespace

bool handleDesktopKeys() {
    const bool musicToggled = pressed(VK_M, musicKeyHeld);
    const bool fullScreenToggled = pressed(VK_F11, fullScreenKeyHeld);
    if (!musicToggled && !fullScreenToggled) {
        return false;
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
    return musicToggled;
}
