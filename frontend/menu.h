// The main menu: four entries chosen with the arrow keys and Return.
#pragma once

#include "app/app_state.h"
#include "render/menu_scene.h"

class Menu {
public:
    AppState update();
    MenuScene scene;
};

extern Menu mainMenu;
