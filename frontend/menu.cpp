#include "frontend/menu.h"

#include "app/platform.h"

// Placeholder until the menu lands: Return quits.
AppState Menu::update() { return isKeyDown(VK_RETURN) ? STATE_QUIT : appState; }
