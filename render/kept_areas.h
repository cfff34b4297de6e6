// Copies of a few areas of the back buffer, kept to be put back later exactly as
// they were, instead of drawing again what they show.
#pragma once

#include "render/screen_area.h"

#include <cstdint>
#include <vector>

class KeptAreas {
  public:
    // Reads the areas from the back buffer, replacing what was kept.
    void keep(const ScreenArea* areas, int count);
    // True when exactly these areas are kept.
    bool holds(const ScreenArea* areas, int count) const;
    // Writes every kept area back into the back buffer, pixel for pixel; the
    // depth buffer and every other OpenGL state stay as they were.
    void restore() const;
    void forget();

  private:
    struct Kept {
        ScreenArea area;
        std::vector<std::uint32_t> pixels; // bottom row first, as OpenGL reads them
    };
    std::vector<Kept> kept;
};
