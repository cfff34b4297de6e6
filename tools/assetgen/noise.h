// Seeded pseudo-random numbers and value noise, identical on every run and platform.
#pragma once

#include <cstdint>

namespace assetgen {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next();
    // Uniform in [0, 1).
    float uniform();
    float range(float low, float high) { return low + (high - low) * uniform(); }

  private:
    uint64_t state_;
};

// Smooth lattice noise in [0, 1]; one unit of x or y is one lattice cell.
float valueNoise(float x, float y, uint32_t seed);
// Several octaves of value noise, normalised to [0, 1].
float fractalNoise(float x, float y, uint32_t seed, int octaves);

} // namespace assetgen
