// The main menu: a highlight moved over four entries with Up and Down and an
// entry started with Return. It draws no text; the entries' names are part of
// the scene's picture, and the highlight is the scene's chrome bar.
#pragma once

#include "frontend/app_state.h"
#include "render/menu_scene.h"
#include "sound/sound.h"

#include <cstdint>

constexpr int MENU_ENTRY_COUNT = 4;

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

    MenuScene scene;

  private:
    int selected;
    Sound moveSound;
    Sound selectSound;
};

extern Menu mainMenu;

// Tick count of the last accepted Up or Down step; Up, Down and Return count
// only KEY_GUARD_MS (platform/key_guard.h) after it.
extern std::uint32_t lastMenuKeyTime;
