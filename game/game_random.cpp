/*
 * Each call steps a 32-bit state that wraps on overflow and returns 15 of its upper bits;
 * unseeded, the first result is 41.
 */
#include "game/game_random.h"

namespace {

constexpr std::uint32_t MULTIPLIER = 214013u;
constexpr std::uint32_t INCREMENT = 2531011u;
constexpr int RESULT_SHIFT = 16;

std::uint32_t state = 1;

} // namespace

void seedGameRandom(std::uint32_t seed) {
    state = seed;
}

int nextGameRandom() {
    state = state * MULTIPLIER + INCREMENT;
    return static_cast<int>((state >> RESULT_SHIFT) & GAME_RANDOM_MAX);
}
