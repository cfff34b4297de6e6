// Builds the game's tile-font file: a header and one tagged RGBA image per glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class TileFontWriter {
  public:
    static constexpr int32_t HEADER_VALUE = 1;
    static constexpr int BYTES_PER_PIXEL = 4; // every tile is RGBA

    // `rgba` holds rows * columns pixels, top row first.
    void addTile(const std::string& tag, int rows, int columns, const std::vector<uint8_t>& rgba);
    std::vector<uint8_t> encode() const;

  private:
    struct Tile {
        std::string tag;
        int rows;
        int columns;
        std::vector<uint8_t> rgba;
    };
    std::vector<Tile> tiles_;
};

} // namespace assetgen
