// Checks the tile font's glyphs as a reader of the game's text sees them: every capital of one
// height on one baseline, and clear rows at the top and bottom of each tile, since the game sets
// its lines and titles one tile apart. Needs the DejaVu fonts (or $ASSETGEN_FONT_DIR).
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "assets.h"

using namespace assetgen;

namespace {

int failures = 0;

void check(bool condition, const std::string& what) {
    if (!condition) {
        ++failures;
        std::cerr << "FAILED: " << what << "\n";
    }
}

// Texels a reader sees: the outline and shadow count, their faint edges do not.
constexpr uint8_t VISIBLE_ALPHA = 64;
// The letters' white fill, inside the dark outline.
constexpr uint8_t FILL_LEVEL = 160;
// Clear rows wanted above and below the ink of every glyph, in texels of the 64-texel tile: at
// the smallest size the game draws (14 pixels a line) a gap of two pixels between lines.
constexpr int CLEAR_ROWS_ABOVE = 6;
constexpr int CLEAR_ROWS_BELOW = 4;

struct Box {
    int top = GLYPH_TILE_SIZE;
    int bottom = 0; // exclusive
    int left = GLYPH_TILE_SIZE;
    int right = 0; // exclusive
    bool empty() const { return bottom <= top; }
};

struct Glyph {
    Box ink;  // anything visible
    Box fill; // the white letter alone
};

Glyph measure(const Canvas& tile) {
    const std::vector<uint8_t> rgba = tile.toRgba8(false);
    Glyph glyph;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            const uint8_t* p = &rgba[static_cast<size_t>((y * tile.width() + x) * 4)];
            auto include = [x, y](Box& box) {
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
            };
            if (p[3] >= VISIBLE_ALPHA)
                include(glyph.ink);
            if (p[3] >= FILL_LEVEL && p[0] >= FILL_LEVEL)
                include(glyph.fill);
        }
    }
    return glyph;
}

std::string name(char tag) {
    return std::string("glyph '") + tag + "'";
}

} // namespace

int main() {
    const char* fontDirectory = std::getenv("ASSETGEN_FONT_DIR");
    const Fonts fonts(fontDirectory != nullptr ? fontDirectory
                                               : "/usr/share/fonts/truetype/dejavu");

    std::vector<Glyph> glyphs;
    for (const char* tag = GLYPH_TAGS; *tag != '\0'; ++tag) {
        const Canvas tile = paintGlyphTile(fonts, *tag);
        check(tile.width() == GLYPH_TILE_SIZE && tile.height() == GLYPH_TILE_SIZE,
              name(*tag) + " fills a whole tile");
        glyphs.push_back(measure(tile));
        const Glyph& g = glyphs.back();
        check(!g.fill.empty(), name(*tag) + " has a visible letter");
        check(g.ink.top >= CLEAR_ROWS_ABOVE, name(*tag) +
                                                 " leaves clear rows above it (ink from row " +
                                                 std::to_string(g.ink.top) + ")");
        check(g.ink.bottom <= GLYPH_TILE_SIZE - CLEAR_ROWS_BELOW,
              name(*tag) + " leaves clear rows below it (ink to row " +
                  std::to_string(g.ink.bottom) + ")");
    }
    auto glyphOf = [&glyphs](char tag) -> const Glyph& {
        return glyphs[static_cast<size_t>(std::string(GLYPH_TAGS).find(tag))];
    };

    // Flat tops and flat feet: one cap height and one baseline for all of them.
    const std::string flat = "behiklmnprtvwxz";
    const Glyph& h = glyphOf('h');
    for (char tag : flat) {
        check(glyphOf(tag).fill.top == h.fill.top, name(tag) + " is as tall as 'h'");
        if (tag != 'v' && tag != 'w')
            check(glyphOf(tag).fill.bottom == h.fill.bottom, name(tag) + " stands on the baseline");
    }
    // A letter with a tail (Q, J) is not shrunk to fit it: Q is O with a tail.
    const Glyph& o = glyphOf('o');
    const Glyph& q = glyphOf('q');
    check(q.fill.top == o.fill.top, "'q' is as tall as 'o'");
    check(q.fill.right - q.fill.left >= o.fill.right - o.fill.left - 1, "'q' is as wide as 'o'");
    check(q.fill.bottom > o.fill.bottom, "'q' has its tail below the baseline");
    check(glyphOf('j').fill.top == h.fill.top, "'j' is as tall as 'h'");

    if (failures > 0) {
        std::cerr << failures << " check(s) failed\n";
        return 1;
    }
    std::cout << "all glyph checks passed\n";
    return 0;
}
