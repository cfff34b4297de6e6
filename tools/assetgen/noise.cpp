/*
 * Turns seeds into repeatable floats through one 64-bit mixing function. Random feeds it a growing
 * counter, so its results depend on the order of calls. The noise functions hash lattice corners
 * and blend between them, hold no state, and give a point the same value whenever it is asked for.
 */
#include "noise.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr uint64_t SPLITMIX_INCREMENT = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t SPLITMIX_MULTIPLIER_1 = 0xBF58476D1CE4E5B9ULL;
constexpr uint64_t SPLITMIX_MULTIPLIER_2 = 0x94D049BB133111EBULL;
constexpr int MANTISSA_BITS = 24;
// A float holds 24 bits exactly, so the largest result is just below 1 and rounding cannot lift it
// to 1.
constexpr float MANTISSA_SCALE = 1.0f / static_cast<float>(1u << MANTISSA_BITS);
constexpr uint32_t HASH_PRIME_X = 0x27D4EB2Du;
constexpr uint32_t HASH_PRIME_Y = 0x165667B1u;
constexpr float OCTAVE_GAIN = 0.5f;
constexpr float OCTAVE_LACUNARITY = 2.0f;
constexpr uint32_t OCTAVE_SEED_STEP = 1013u;

uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * SPLITMIX_MULTIPLIER_1;
    z = (z ^ (z >> 27)) * SPLITMIX_MULTIPLIER_2;
    return z ^ (z >> 31);
}

float latticeValue(int x, int y, uint32_t seed) {
    // Going through unsigned types makes negative coordinates wrap in a defined way.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(x) * HASH_PRIME_X) << 32) ^
                         (static_cast<uint32_t>(y) * HASH_PRIME_Y) ^
                         (static_cast<uint64_t>(seed) << 16);
    return static_cast<float>(mix64(key) >> (64 - MANTISSA_BITS)) * MANTISSA_SCALE;
}

float fade(float t) {
    // The slope is zero at 0 and 1, which hides the seams between cells.
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

uint64_t Random::next() {
    state_ += SPLITMIX_INCREMENT;
    return mix64(state_);
}

float Random::uniform() {
    return static_cast<float>(next() >> (64 - MANTISSA_BITS)) * MANTISSA_SCALE;
}

float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = fade(x - fx);
    const float ty = fade(y - fy);
    const float top = latticeValue(ix, iy, seed) +
                      (latticeValue(ix + 1, iy, seed) - latticeValue(ix, iy, seed)) * tx;
    const float bottom = latticeValue(ix, iy + 1, seed) +
                         (latticeValue(ix + 1, iy + 1, seed) - latticeValue(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

float fractalNoise(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + OCTAVE_SEED_STEP * static_cast<uint32_t>(i)) * amplitude;
        total += amplitude;
        amplitude *= OCTAVE_GAIN;
        x *= OCTAVE_LACUNARITY;
        y *= OCTAVE_LACUNARITY;
    }
    // The amplitudes add up to 1.9375 for five octaves; dividing by that keeps the result in
    // range. At least one octave is needed, or this is 0 / 0.
    return sum / total;
}

} // namespace assetgen
