// Drawing pieces shared by the pictures: chrome lettering, bevelled frames, panels and blocks.
#pragma once

#include <string>

#include "canvas.h"
#include "text.h"

namespace assetgen {

// Polished-chrome fill for lettering between a cap top and a baseline: sky above a sharp horizon,
// warm ground below.
Paint chromeLetterPaint(float capTop, float baseline);

// A raised metal frame whose inner edge is the given hole; the hole itself is left untouched.
void drawBevelFrame(Canvas& canvas, float x0, float y0, float x1, float y1, float thickness,
                    float outerRadius);

struct PanelStyle {
    Rgba top;
    Rgba bottom;
    Rgba border;
    float radius = 8.0f;
    float borderWidth = 1.5f;
};
void drawPanel(Canvas& canvas, float x0, float y0, float x1, float y1, const PanelStyle& style);

// A sunken box for numbers or previews.
void drawInsetBox(Canvas& canvas, float x0, float y0, float x1, float y1, float radius,
                  const Rgba& fill);

// One glossy bevelled cube face seen from the front, as the bricks look in the game.
void drawBlock(Canvas& canvas, float x, float y, float size, const Rgba& base);

// One line of text with its capitals centred vertically on capCentreY, aligned horizontally as
// named.
void drawCentredText(Canvas& canvas, const FontFace& font, const std::string& text,
                     const TextStyle& style, const TextLook& look, float cx, float capCentreY);
void drawLeftText(Canvas& canvas, const FontFace& font, const std::string& text,
                  const TextStyle& style, const TextLook& look, float left, float capCentreY);
void drawRightText(Canvas& canvas, const FontFace& font, const std::string& text,
                   const TextStyle& style, const TextLook& look, float right, float capCentreY);

} // namespace assetgen
