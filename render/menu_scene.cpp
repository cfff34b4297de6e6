#include "render/menu_scene.h"

// Placeholder until the menu scene lands.
void MenuScene::loadBackgroundTexture(const char*, int) {}
void MenuScene::loadChromeTexture(const char*, int) {}
void MenuScene::draw() {}
