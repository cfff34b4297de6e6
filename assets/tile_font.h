// Bitmap font built from the tile-font file, drawing texts and numbers on the
// 640 x 480 overlay.
//
// The file: a 17-byte header ("TileFile" and a zero byte, a value that is only
// printed, the OpenGL pixel format of every tile), then tagged tile records up to
// the end of the file. All integers are 32-bit signed little-endian.
#pragma once

#include "render/texture.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

constexpr const char* FONT_FILE_NAME = "transFont.tle";
constexpr int FONT_SCRATCH_BYTES = 256; // also the longest tag, zero byte included

// One tile's image as stored: rows top first, no padding between them.
struct TileImage {
    int rows = 0;
    int columns = 0;
    int bytesPerPixel = 0;
    std::vector<unsigned char> pixels;
};

class TileFont {
  public:
    // Opens and checks the font file and prints its header line; needs no OpenGL
    // context. A missing or foreign file ends the process with status 0.
    TileFont(int tileWidth, int tileHeight);

    // The first record tagged exactly `tag`, searched from the start of the file.
    // A missing tag or a damaged record ends the process with status 0. The pixel
    // block is at least large enough for the file's pixel format.
    TileImage readTile(const char* tag);
    // The texture of readTile's tile; the caller owns it (its OpenGL name lives on).
    std::unique_ptr<Texture> findTag(const char* tag);

    // Builds one texture and display list per glyph, "a" to "z" and "0" to "9".
    // Needs a current OpenGL context.
    void buildLists();
    // Lower-cases `text` in place and draws it with the top-left corner at (x, y),
    // one tileWidth per character; characters without a glyph leave a gap.
    void drawString(char* text, int x, int y);
    // Draws `value` in decimal, tileWidth - tileWidth / 3 per character.
    void drawNumber(int value, int x, int y);

    int headerValue = 0;
    int pixelFormat = 0;

  private:
    void readHeader();
    std::int32_t readInt();
    bool tryReadInt(std::int32_t& value);
    bool scratchHolds(const char* tag, int tagLength) const;

    char scratch[FONT_SCRATCH_BYTES] = {};
    std::ifstream fontFile;
    std::streamoff fileSize = 0;
    unsigned int listBase = 0;
    int tileWidth;
    int tileHeight;
    std::unique_ptr<Texture> lastTexture;
};

extern TileFont smallFont;
extern TileFont largeFont;
