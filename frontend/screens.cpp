#include "frontend/screens.h"

// Placeholders until the screens land.
void showGameOver() {}
void showHighScores() {}
void showCredits() {}
