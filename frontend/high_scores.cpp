#include "frontend/high_scores.h"

// Placeholder until the high-score table lands.
void HighScoreTable::loadOrCreate() {}
