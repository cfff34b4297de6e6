/*
 * Each update polls the keys once, moves a selection that wraps at both ends, places the scene's
 * highlight on it and returns the next state, where appState means stay. Up, Down and Return share
 * one time stamp; the idle clock is separate and is consulted only when no entry was chosen.
 */
#include "frontend/menu.h"

#include "game/desktop_keys.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"

std::uint32_t lastMenuKeyTime = 0;

namespace {

struct MenuEntry {
    AppState state;
    float highlightY; // where the picture shows the entry's name
};

// Top to bottom.
constexpr MenuEntry MENU_ENTRIES[MENU_ENTRY_COUNT] = {
    {STATE_PLAY, 0.9f},
    {STATE_HIGH_SCORES, 0.0f},
    {STATE_CREDITS, -0.87f},
    {STATE_QUIT, -1.75f},
};

} // namespace

Menu::Menu()
    : moveSound("menu.wav", soundDevice::MAX_VOLUME),
      selectSound("select.wav", soundDevice::MAX_VOLUME) {
    selected = 0;
    selectSound.play();
    moveSound.play();
}

AppState Menu::stateForEntry(int entry) {
    if (entry < 0 || entry >= MENU_ENTRY_COUNT) {
        return STATE_NONE;
    }
    return MENU_ENTRIES[entry].state;
}

AppState Menu::update() {
    setInputScreen(InputScreen::Menu);
    if (waitingForRelease) {
        if (isKeyDown(VK_ANY_INPUT)) {
            return appState;
        }
        waitingForRelease = false;
        // Restarts the idle wait, so time spent holding the key does not count towards the next
        // demo.
        idleStarted = false;
    }
    handleDesktopKeys();
    KeyGuard guard(lastMenuKeyTime, KEY_GUARD_MS);
    // Up goes first and stamps the time, so Down held with it is refused.
    if (guard.ready(VK_UP)) {
        moveSound.play();
        selected = selected == 0 ? MENU_ENTRY_COUNT - 1 : selected - 1;
        guard.renew();
    }
    if (guard.ready(VK_DOWN)) {
        moveSound.play();
        selected = selected == MENU_ENTRY_COUNT - 1 ? 0 : selected + 1;
        guard.renew();
    }
    // Indexes without a check, so selected must stay within 0 to MENU_ENTRY_COUNT - 1.
    scene.highlightY = MENU_ENTRIES[selected].highlightY;

    // Return leaves the stamp alone: held on coming back, it chooses again.
    if (guard.ready(VK_RETURN)) {
        selectSound.play();
        return stateForEntry(selected);
    }
    return demoDue() ? STATE_DEMO : appState;
}

bool Menu::demoDue() {
    if (!isKeyDown(VK_DEMO)) {
        return false;
    }
    const std::uint32_t now = GetTickCount();
    if (!idleStarted || isKeyDown(VK_ANY_INPUT)) {
        idleStarted = true;
        idleSince = now;
        return false;
    }
    // Unsigned subtraction survives the tick count's wrap: since 4294967000 and now 29704 give
    // 30000, so the demo is due.
    return now - idleSince >= DEMO_AFTER_MS;
}
