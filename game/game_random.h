// The game's own pseudo-random generator: linear congruential, seedable, and
// the same sequence on every platform, so a seed replays a game's bricks.
#pragma once

#include <cstdint>

constexpr int GAME_RANDOM_MAX = 0x7FFF;

void seedGameRandom(std::uint32_t seed);

// 0 to GAME_RANDOM_MAX.
int nextGameRandom();
