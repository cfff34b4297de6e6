/*
 * Builds the pictures' ornaments by stacking fills on a canvas, from back to front: shadow or body
 * first, then shading, then thin strokes and highlights. Later layers cover or tint earlier ones,
 * so the order of the calls sets the look. Sizes and positions are in canvas pixels, and gradients
 * are anchored to each piece's own corners so the shading moves with it. The text helpers differ
 * only in how they find the left edge of the rendered mask.
 */
#include "decor.h"

#include <cmath>

namespace assetgen {

// The narrow gap from 0.5 to 0.53 makes the horizon: with the cap top at 100 and the baseline at
// 148, blue turns dark between 124 and 125.4. Parts of letters beyond either line keep the end
// colours. The two heights must differ.
Paint chromeLetterPaint(float capTop, float baseline) {
    return linearGradient(0.0f, capTop, 0.0f, baseline,
                          {{0.0f, hexColor(0xffffff)},
                           {0.22f, hexColor(0xd8ecff)},
                           {0.5f, hexColor(0x5b8fd6)},
                           {0.53f, hexColor(0x1c2546)},
                           {0.56f, hexColor(0x4a3a40)},
                           {0.8f, hexColor(0xd9a070)},
                           {1.0f, hexColor(0xfff0d8)}});
}

void drawBevelFrame(Canvas& canvas, float x0, float y0, float x1, float y1, float thickness,
                    float outerRadius) {
    // The coordinates describe the opening, so the frame grows outwards and needs thickness pixels
    // of room around it.
    const Shape outer = roundedRectShape(x0 - thickness, y0 - thickness, x1 + thickness,
                                         y1 + thickness, outerRadius);
    const Shape hole = roundedRectShape(x0, y0, x1, y1, 0.0f);
    // Soft drop shadow so the frame floats above the panels.
    const Mask shadow = shapeMask(outer, canvas.width(), canvas.height()).blurred(3);
    // Drawn before the metal, which then hides all but the part sticking out to the lower right.
    canvas.drawMask(shadow, 2, 3, solidPaint(hexColor(0x000000, 0.7f)));

    // Gunmetal body, lit from the top-left.
    const Shape ring = subtractShape(outer, hole);
    const Paint body = linearGradient(0.0f, y0 - thickness, 0.0f, y1 + thickness,
                                      {{0.0f, hexColor(0x8596c4)},
                                       {0.06f, hexColor(0x44547e)},
                                       {0.5f, hexColor(0x2a3358)},
                                       {0.94f, hexColor(0x1c2240)},
                                       {1.0f, hexColor(0x4a5a8c)}});
    const Paint sheen = linearGradient(x0, y0, x1, y1,
                                       {{0.0f, hexColor(0xffffff, 0.22f)},
                                        {0.45f, hexColor(0xffffff, 0.0f)},
                                        {0.55f, hexColor(0xffffff, 0.0f)},
                                        {1.0f, hexColor(0xffffff, 0.08f)}});
    canvas.fillShape(ring, [&](float x, float y) {
        Rgba c = body(x, y);
        const Rgba s = sheen(x, y);
        // The sheen's alpha serves as the mixing share and the result is opaque, so the ring
        // covers the shadow beneath it completely.
        return mixColor(c, Rgba{s.r, s.g, s.b, 1.0f}, s.a);
    });
    // Lit outer rim at the top-left, shaded rim at the bottom-right.
    canvas.fillShape(strokeShape(outer, 1.5f), [=](float x, float y) {
        // Gives 0.75 at the opening's top-left corner, 0.25 at its centre and 0 at its
        // bottom-right, where the clamp cuts off -0.25.
        const float lit = clamp01(0.75f - ((x - x0) / (x1 - x0) + (y - y0) / (y1 - y0)) * 0.5f);
        return mixColor(hexColor(0x05070f), hexColor(0xdce8ff), lit);
    });
    // A groove along the middle of the frame.
    const float mid = thickness * 0.5f;
    const Shape groove = strokeShape(
        roundedRectShape(x0 - mid, y0 - mid, x1 + mid, y1 + mid, outerRadius * 0.5f), 1.2f);
    canvas.fillShape(groove, solidPaint(hexColor(0x0a0e20, 0.85f)));
    // The same outline moved 1.2 pixels right and down, so a light line runs beside the dark one
    // and the groove looks cut in.
    const Shape grooveLight =
        strokeShape(roundedRectShape(x0 - mid + 1.2f, y0 - mid + 1.2f, x1 + mid + 1.2f,
                                     y1 + mid + 1.2f, outerRadius * 0.5f),
                    0.8f);
    // Cutting out the hole matters for thin frames: at thickness 3 the shifted line would reach
    // 0.1 pixels into the opening.
    canvas.fillShape(subtractShape(grooveLight, hole), solidPaint(hexColor(0xa8c0ff, 0.3f)));
    // Neon trim along the opening, glowing into the frame.
    const Shape trim =
        strokeShape(roundedRectShape(x0 - 1.5f, y0 - 1.5f, x1 + 1.5f, y1 + 1.5f, 0.0f), 1.5f);
    const Mask glow = shapeMask(trim, canvas.width(), canvas.height()).blurred(2);
    canvas.drawMask(glow, 0, 0, solidPaint(hexColor(0x38b8ff, 0.8f)));
    // The sharp line goes on after its blurred copy so it stays crisp and bright.
    canvas.fillShape(trim, solidPaint(hexColor(0x8fe0ff)));
}

void drawPanel(Canvas& canvas, float x0, float y0, float x1, float y1, const PanelStyle& style) {
    const Shape body = roundedRectShape(x0, y0, x1, y1, style.radius);
    canvas.fillShape(body,
                     linearGradient(0.0f, y0, 0.0f, y1, {{0.0f, style.top}, {1.0f, style.bottom}}));
    // The border is centred on the edge, so half its width lies outside the given rectangle.
    canvas.fillShape(strokeShape(body, style.borderWidth), solidPaint(style.border));
    // Faint highlight just inside the top edge.
    const Shape sheen = strokeShape(
        roundedRectShape(x0 + 2.0f, y0 + 2.0f, x1 - 2.0f, y1 - 2.0f, style.radius - 2.0f), 1.0f);
    canvas.fillShape(sheen, linearGradient(0.0f, y0, 0.0f, y0 + 40.0f,
                                           {{0.0f, hexColor(0xffffff, 0.18f)},
                                            {1.0f, hexColor(0xffffff, 0.0f)}}));
}

void drawInsetBox(Canvas& canvas, float x0, float y0, float x1, float y1, float radius,
                  const Rgba& fill) {
    const Shape box = roundedRectShape(x0, y0, x1, y1, radius);
    canvas.fillShape(box, solidPaint(fill));
    // Light catches the lower edge of a sunken box, the upper edge lies in shadow.
    canvas.fillShape(strokeShape(box, 1.5f), [=](float, float y) {
        return mixColor(hexColor(0x000000, 0.9f), hexColor(0x8fa8e0, 0.8f),
                        clamp01((y - y0) / (y1 - y0)));
    });
    const Shape innerShadow =
        strokeShape(roundedRectShape(x0 + 2.0f, y0 + 2.0f, x1 - 2.0f, y1 - 2.0f, radius), 2.0f);
    // Only the first 8 pixels below the top edge are darkened; from there on the stroke is
    // transparent.
    canvas.fillShape(innerShadow, linearGradient(0.0f, y0, 0.0f, y0 + 8.0f,
                                                 {{0.0f, hexColor(0x000000, 0.5f)},
                                                  {1.0f, hexColor(0x000000, 0.0f)}}));
}

// Proportions scale with the size: a 50-pixel block gets an 8-pixel bevel and corners of radius 4.
void drawBlock(Canvas& canvas, float x, float y, float size, const Rgba& base) {
    const float bevel = size * 0.16f;
    const float corner = size * 0.08f;
    const Shape body = roundedRectShape(x, y, x + size, y + size, corner);
    // Bevel: lighter towards the top-left, darker towards the bottom-right.
    canvas.fillShape(body, [=](float px, float py) {
        const float u = (px - x) / size;
        const float v = (py - y) / size;
        // Distance in pixels to the nearest side, which tells the bevel from the middle.
        const float edge = std::min(std::min(u, v), std::min(1.0f - u, 1.0f - v)) * size;
        if (edge > bevel)
            return base;
        // The two diagonals split the block into four triangles; left and top are lit. At u = 0.1,
        // v = 0.5 the first test holds and the left side is light; at u = 0.9, v = 0.5 the second
        // fails and the right side is dark.
        const bool litSide = (u < v) ? (u < 1.0f - v) : (v < 1.0f - u);
        return litSide ? mixColor(base, hexColor(0xffffff), 0.45f) : scaleRgb(base, 0.45f);
    });
    // Covers the plain middle left by the bevel pass; the base colour shows through at its rounded
    // corners.
    const Shape face =
        roundedRectShape(x + bevel, y + bevel, x + size - bevel, y + size - bevel, corner * 0.5f);
    canvas.fillShape(face, linearGradient(x, y, x + size, y + size,
                                          {{0.0f, mixColor(base, hexColor(0xffffff), 0.3f)},
                                           {0.55f, base},
                                           {1.0f, scaleRgb(base, 0.7f)}}));
    // Glossy spot in the upper-left of the face.
    const float glossRadius = size * 0.22f;
    // The gradient shares the circle's centre and radius, so the gloss fades to nothing exactly at
    // its rim.
    canvas.fillShape(
        circleShape(x + size * 0.36f, y + size * 0.34f, glossRadius),
        radialGradient(x + size * 0.36f, y + size * 0.34f, glossRadius,
                       {{0.0f, hexColor(0xffffff, 0.55f)}, {1.0f, hexColor(0xffffff, 0.0f)}}));
    // Drawn last so the dark outline closes over bevel and gloss; half a pixel of it falls outside
    // the block.
    canvas.fillShape(strokeShape(body, 1.0f), solidPaint(scaleRgb(base, 0.3f)));
}

void drawCentredText(Canvas& canvas, const FontFace& font, const std::string& text,
                     const TextStyle& style, const TextLook& look, float cx, float capCentreY) {
    // The mask is rendered with the border of the same look that drawText later applies, so both
    // must come from one TextLook.
    const TextMask mask = font.render(text, style, look.border());
    drawText(canvas, mask, mask.leftForCentre(cx), mask.topForCapCentre(capCentreY), look);
}

void drawLeftText(Canvas& canvas, const FontFace& font, const std::string& text,
                  const TextStyle& style, const TextLook& look, float left, float capCentreY) {
    const TextMask mask = font.render(text, style, look.border());
    // Moves the mask left by its border, so the border hangs outside the requested edge and lines
    // with different looks still align.
    drawText(canvas, mask, static_cast<int>(std::lround(left)) - look.border(),
             mask.topForCapCentre(capCentreY), look);
}

void drawRightText(Canvas& canvas, const FontFace& font, const std::string& text,
                   const TextStyle& style, const TextLook& look, float right, float capCentreY) {
    const TextMask mask = font.render(text, style, look.border());
    // Mirrors the left case: a 100-pixel mask with border 5 and right edge 200 starts at 105 and
    // ends at 205.
    drawText(canvas, mask, static_cast<int>(std::lround(right)) + look.border() - mask.mask.width(),
             mask.topForCapCentre(capCentreY), look);
}

} // namespace assetgen
