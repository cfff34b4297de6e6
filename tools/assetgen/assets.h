// The pictures of the game, each painted from scratch.
#pragma once

#include <memory>
#include <string>

#include "canvas.h"
#include "text.h"

namespace assetgen {

// DejaVu faces from Debian's fonts-dejavu-core and fonts-dejavu-extra.
struct Fonts {
    explicit Fonts(const std::string& directory);
    std::unique_ptr<FontFace> bold;          // DejaVuSans-Bold.ttf
    std::unique_ptr<FontFace> condensedBold; // DejaVuSansCondensed-Bold.ttf
};

constexpr int GLYPH_TILE_SIZE = 64;
// Tags in the order the font file stores them.
constexpr char GLYPH_TAGS[] = "abcdefghijklmnopqrstuvwxyz0123456789";

Canvas paintGlyphTile(const Fonts& fonts, char tag);
// Preview only: the tiles as a sheet and sample texts at the sizes the game draws.
Canvas paintGlyphPreview(const Fonts& fonts);

constexpr int SPHERE_MAP_SIZE = 256;
Canvas paintRedBlockMap();
Canvas paintChromeMap();

constexpr int HUD_WIDTH = 640;
constexpr int HUD_HEIGHT = 480;
Canvas paintHud(const Fonts& fonts);
// Preview only: the overlay over a mock playfield with a score and a next brick, as the game
// composes it.
Canvas paintHudMockup(const Fonts& fonts, const Canvas& hud);

constexpr int MENU_SIZE = 1024;
Canvas paintMenu(const Fonts& fonts);
// Preview only: the menu picture with the translucent chrome bar and tori on the given entry.
Canvas paintMenuMockup(const Canvas& menu, int entry);

constexpr int ICON_SIZE = 128;
Canvas paintIcon();

} // namespace assetgen
