// The full-screen text screens around a game.
#pragma once

void showGameOver();
void showHighScores();
void showCredits();
