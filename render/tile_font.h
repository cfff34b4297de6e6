// Bitmap font built from the tile-font file, drawing texts and numbers on the
// 640 x 480 overlay. The file's format is described in assets/tile_file_reader.h.
#pragma once

#include "assets/tile_file_reader.h"
#include "render/texture.h"

#include <fstream>
#include <memory>

constexpr const char* FONT_FILE_NAME = "transFont.tle";
// The console line for a font file that is not a tile file, or cannot be read
// at all (start-up's check of the font gives it too).
constexpr const char* NOT_A_TILE_FILE_LINE = "not a TileFile, exiting....";

class TileFont {
  public:
    // Opens and checks the font file and prints its header line; needs no OpenGL
    // context. A missing or foreign file ends the process with status 1, after
    // the reader's line and one naming the file and the reason. Without
    // `readFile` (a run that draws nothing) the font reads nothing, says nothing
    // and must not be drawn.
    TileFont(int tileWidth, int tileHeight, bool readFile = true);

    // The first record tagged exactly `tag`, searched from the start of the file.
    // A missing tag or a damaged record ends the process with status 1. The pixel
    // block is at least large enough for the file's pixel format.
    TileImage readTile(const char* tag);
    // The texture of readTile's tile; the caller owns it (its OpenGL name lives on).
    std::unique_ptr<Texture> findTag(const char* tag);

    // Builds one display list per glyph, "a" to "z" and "0" to "9", each drawing
    // the glyph's texture: the one an earlier font built from the same picture, or
    // a new one. Needs a current OpenGL context.
    void buildLists();
    // Lower-cases `text` in place and draws it with the top-left corner at (x, y),
    // one tileWidth per character; characters without a glyph leave a gap.
    void drawString(char* text, int x, int y);
    // Draws `value` in decimal, tileWidth - tileWidth / 3 per character.
    void drawNumber(int value, int x, int y);
    // One glyph's size on the overlay, as drawString lays them out.
    int glyphWidth() const { return tileWidth; }
    int glyphHeight() const { return tileHeight; }

    int headerValue = 0;
    int pixelFormat = 0;

  private:
    std::ifstream fontFile;
    TileFileReader fileReader{fontFile};
    unsigned int listBase = 0;
    int tileWidth;
    int tileHeight;
    std::unique_ptr<Texture> lastTexture;
};

extern TileFont smallFont;
extern TileFont largeFont;
