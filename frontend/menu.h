// The main menu: a highlight moved over four entries with Up and Down and an
// entry started with Return. It draws no text; the entries' names are part of
// the scene's picture, and the highlight is the scene's chrome bar. Left alone
// for DEMO_AFTER_MS it asks for a demo (STATE_DEMO), if the settings let it.
#pragma once

#include "frontend/app_state.h"
#include "render/menu_scene.h"
#include "sound/sound.h"

#include <cstdint>

constexpr int MENU_ENTRY_COUNT = 4;
// How long the menu waits with no key and no pad input before its demo.
constexpr std::uint32_t DEMO_AFTER_MS = 30000;

class MenuBase {
  public:
    // The screen an entry leads to; STATE_NONE for an entry the menu does not know.
    virtual AppState stateForEntry(int entry) = 0;
    // Polls the keys once; returns the next screen, or the current one when
    // nothing was chosen.
    virtual AppState update() = 0;

  protected:
    ~MenuBase() = default;
};

class Menu final : public MenuBase {
  public:
    // Plays the select and move sounds once, so both are heard at start.
    Menu();

    AppState stateForEntry(int entry) override;
    AppState update() override;

    // The highlighted entry, 0 (top) to MENU_ENTRY_COUNT - 1.
    int selectedEntry() const { return selected; }
    void select(int entry) { selected = entry; }

    // The menu is on screen again after another screen: it has been left
    // alone from the next update on.
    void enter() { idleStarted = false; }
    // After a demo that a key ended: that key does nothing, and the menu
    // takes no key until every key and button is up.
    void ignoreKeysUntilReleased() { waitingForRelease = true; }

    // How long it has been left alone, and whether it waits for the keys to go up.
    struct Idle {
        bool started = false;
        std::uint32_t since = 0;
        bool waitingForRelease = false;
    };
    Idle idle() const { return {idleStarted, idleSince, waitingForRelease}; }
    void setIdle(const Idle& idle) {
        idleStarted = idle.started;
        idleSince = idle.since;
        waitingForRelease = idle.waitingForRelease;
    }

    MenuScene scene;

  private:
    // Whether the demo is due now; polls nothing new unless the settings let a
    // demo play, so that a journal that never polled that plays as it ran.
    bool demoDue();

    int selected;
    bool idleStarted = false;
    std::uint32_t idleSince = 0;
    bool waitingForRelease = false;
    Sound moveSound;
    Sound selectSound;
};

extern Menu mainMenu;

// Tick count of the last accepted Up or Down step; Up, Down and Return count
// only KEY_GUARD_MS (platform/key_guard.h) after it.
extern std::uint32_t lastMenuKeyTime;
