#include <algorithm>
#include <cctype>
#include <string>

#include "assets.h"

namespace assetgen {

namespace {

constexpr float TILE_CENTRE = GLYPH_TILE_SIZE * 0.5f;
// The tails of J and Q hang below the baseline into the lower clear rows, so the capitals sit
// this far above the tile's middle: then no tail is pushed up off the common baseline.
constexpr float CAP_RAISE = 3.0f;
// Capitals take about half the tile's height: the game sets lines and a title's top edge one
// tile apart, so the clear rows above and below the ink are what keeps lines from touching.
constexpr float CAP_HEIGHT = 34.0f;
constexpr float MAX_INK_WIDTH = 54.0f;
constexpr float OUTLINE_RADIUS = 3.0f;
constexpr int SHADOW_OFFSET = 2;
constexpr int SHADOW_BLUR = 1;
constexpr int EDGE_MARGIN = 1; // keeps ink off the wrapped tile border at small mipmap levels
constexpr float SHADOW_ALPHA = 0.6f;
const Rgba OUTLINE_COLOUR = hexColor(0x06060c);

TextLook glyphLook() {
    TextLook look;
    look.fill = solidPaint(hexColor(0xffffff));
    look.outline = OUTLINE_COLOUR;
    look.outlineRadius = OUTLINE_RADIUS;
    look.shadow = withAlpha(OUTLINE_COLOUR, SHADOW_ALPHA);
    look.shadowDx = SHADOW_OFFSET;
    look.shadowDy = SHADOW_OFFSET;
    look.shadowBlur = SHADOW_BLUR;
    return look;
}

// Box of the texels a dressed glyph touches, relative to its mask, shadow included.
struct InkBox {
    int left;
    int top;
    int right;  // exclusive
    int bottom; // exclusive
};

InkBox dressedInk(const Mask& glyph) {
    constexpr float VISIBLE = 0.5f / 255.0f; // anything that survives rounding to a byte
    const Mask outline = glyph.dilated(OUTLINE_RADIUS);
    const Mask shadow = outline.blurred(SHADOW_BLUR);
    InkBox box{glyph.width(), glyph.height(), 0, 0};
    auto include = [&box](int x, int y) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
    };
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (outline.at(x, y) > VISIBLE)
                include(x, y);
            if (shadow.at(x, y) * SHADOW_ALPHA > VISIBLE)
                include(x + SHADOW_OFFSET, y + SHADOW_OFFSET);
        }
    }
    return box;
}

} // namespace

Canvas paintGlyphTile(const Fonts& fonts, char tag) {
    // The game lower-cases every text, so capitals stored under the lower-case tags give a
    // title-style font.
    const std::string text(1, static_cast<char>(std::toupper(static_cast<unsigned char>(tag))));
    const TextLook look = glyphLook();
    constexpr int ROOM = GLYPH_TILE_SIZE - 2 * EDGE_MARGIN;
    TextStyle style;
    style.capHeight = CAP_HEIGHT;
    style.xScale = fonts.bold->xScaleToFit(text, style, MAX_INK_WIDTH);
    TextMask glyph = fonts.bold->render(text, style, look.border());
    InkBox ink = dressedInk(glyph.mask);
    // Shrink until the dressed ink fits: wide letters (M, W) get narrower. Tails below the
    // baseline (J, Q) fit in the margin, so every capital keeps the same height.
    constexpr int FIT_ATTEMPTS = 4;
    const float fixedPart = 2.0f * OUTLINE_RADIUS + SHADOW_OFFSET + SHADOW_BLUR;
    for (int attempt = 0; attempt < FIT_ATTEMPTS; ++attempt) {
        const int width = ink.right - ink.left;
        const int height = ink.bottom - ink.top;
        if (width <= ROOM && height <= ROOM)
            break;
        if (width > ROOM)
            style.xScale *= (ROOM - fixedPart) / (width - fixedPart);
        if (height > ROOM)
            style.capHeight *= (ROOM - fixedPart) / (height - fixedPart);
        glyph = fonts.bold->render(text, style, look.border());
        ink = dressedInk(glyph.mask);
    }

    // Centred horizontally on the ink; capitals share one vertical centre so text keeps a common
    // baseline, unless that would push the ink off the tile.
    const int left = EDGE_MARGIN + (ROOM - (ink.right - ink.left)) / 2 - ink.left;
    int top = glyph.topForCapCentre(TILE_CENTRE - CAP_RAISE - SHADOW_OFFSET * 0.5f);
    top = std::min(top, GLYPH_TILE_SIZE - EDGE_MARGIN - ink.bottom);
    top = std::max(top, EDGE_MARGIN - ink.top);

    // Transparent texels carry the outline colour so filtering darkens edges instead of greying
    // them.
    Canvas tile(GLYPH_TILE_SIZE, GLYPH_TILE_SIZE, withAlpha(OUTLINE_COLOUR, 0.0f));
    drawText(tile, glyph, left, top, look);
    return tile;
}

Canvas paintGlyphPreview(const Fonts& fonts) {
    constexpr int COLUMNS = 12;
    constexpr int ROWS = 3;
    constexpr int SAMPLE_BAND = 200;
    const Rgba backdropTop = hexColor(0x3060c0);
    const Rgba backdropBottom = hexColor(0xe0d0a0);
    Canvas sheet(COLUMNS * GLYPH_TILE_SIZE, ROWS * GLYPH_TILE_SIZE + SAMPLE_BAND);
    sheet.fillAll(linearGradient(0, 0, 0, static_cast<float>(sheet.height()),
                                 {{0.0f, backdropTop}, {1.0f, backdropBottom}}));
    std::vector<Canvas> tiles;
    for (const char* p = GLYPH_TAGS; *p != '\0'; ++p)
        tiles.push_back(paintGlyphTile(fonts, *p));
    for (size_t i = 0; i < tiles.size(); ++i) {
        sheet.drawCanvas(tiles[i], static_cast<int>(i % COLUMNS) * GLYPH_TILE_SIZE,
                         static_cast<int>(i / COLUMNS) * GLYPH_TILE_SIZE);
    }
    // Sample lines at the three on-screen sizes: 14x14, 16x20 and 30x30.
    struct Sample {
        const char* text;
        int width;
        int height;
        int advance;
    };
    const Sample samples[] = {{"game over 0123", 14, 14, 14},
                              {"1234567", 16, 20, 11},
                              {"high scores", 30, 30, 30},
                              {"press space 89", 14, 14, 14}};
    int y = ROWS * GLYPH_TILE_SIZE + 10;
    for (const Sample& s : samples) {
        int x = 10;
        for (const char* p = s.text; *p != '\0'; ++p) {
            const char* found =
                std::char_traits<char>::find(GLYPH_TAGS, sizeof(GLYPH_TAGS) - 1, *p);
            if (found != nullptr) {
                sheet.drawCanvas(
                    tiles[static_cast<size_t>(found - GLYPH_TAGS)].downscaled(s.width, s.height), x,
                    y);
            }
            x += s.advance;
        }
        y += s.height + 12;
    }
    return sheet;
}

} // namespace assetgen
