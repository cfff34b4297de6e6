// The colours the game's texts are drawn in: plain, and marked (a count, the
// pause screen's chosen line, the high-score table's highlighted entry). Any
// layer from render/ up may include this; the colour is set through gl_state.h.
#pragma once

#include "render/gl_state.h"

struct TextColour {
    float red, green, blue;
};
constexpr TextColour PLAIN_TEXT = {1.0f, 1.0f, 1.0f};
constexpr TextColour MARKED_TEXT = {1.0f, 0.75f, 0.1f};

inline void setTextColour(const TextColour& colour) {
    setTextColour(colour.red, colour.green, colour.blue);
}
