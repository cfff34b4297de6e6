#include "game/game_runner.h"

// Placeholder until the game lands.
void GameRunner::start(int) {}
bool GameRunner::advance() { return false; }
void GameRunner::finish() {}
