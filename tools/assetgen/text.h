// Text rendered into coverage masks with FreeType, sized by cap height.
#pragma once

#include <memory>
#include <string>

#include "canvas.h"

namespace assetgen {

struct TextStyle {
    float capHeight = 16.0f; // pixels from the baseline to the top of a capital
    float xScale = 1.0f;     // horizontal squeeze (<1) or stretch (>1)
    float tracking = 0.0f;   // extra pixels between letters
    bool hinted = false;     // grid-fit small sizes for crisper stems
};

// Tight ink box of a text plus a border, with the baseline row remembered for alignment.
struct TextMask {
    Mask mask;
    float baselineRow = 0.0f;
    float capHeight = 0.0f;

    // Top-left corner that centres the ink horizontally on cx and the capitals vertically on cy.
    int leftForCentre(float cx) const;
    int topForCapCentre(float cy) const;
};

// How a text is dressed: fill, hard outline, soft drop shadow and outer glow.
struct TextLook {
    Paint fill = solidPaint(Rgba{1.0f, 1.0f, 1.0f, 1.0f});
    Rgba outline{};
    float outlineRadius = 0.0f;
    Rgba shadow{};
    int shadowDx = 0;
    int shadowDy = 0;
    int shadowBlur = 0;
    Rgba glow{};
    float glowRadius = 0.0f;
    int glowBlur = 0;

    // Border a text mask needs so that none of the effects is cut off.
    int border() const;
};

// Draws the layers back to front: glow, shadow, outline, fill.
void drawText(Canvas& canvas, const TextMask& text, int left, int top, const TextLook& look);

class FontFace {
  public:
    explicit FontFace(const std::string& path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    TextMask render(const std::string& text, const TextStyle& style, int border) const;
    float inkWidth(const std::string& text, const TextStyle& style) const;
    // The squeeze that makes a text at most maxWidth wide (1 when it already fits).
    float xScaleToFit(const std::string& text, const TextStyle& style, float maxWidth) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace assetgen
