#include "render/game_scene.h"

// Placeholder until the in-game scene lands.
void GameScene::buildFontLists() {}
void GameScene::loadHudImage(const char*) {}
