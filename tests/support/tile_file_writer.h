// Builds tile-font files byte by byte, for the tests of the font reader and of
// text drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TileFileBytes = std::vector<unsigned char>;

// The pixel formats a tile file names, as OpenGL numbers them.
constexpr std::int32_t TILE_FORMAT_RGB = 6407;
constexpr std::int32_t TILE_FORMAT_RGBA = 6408;

// Reserved bytes before a record's tag and after its pixels.
constexpr int TILE_RECORD_LEADER_BYTES = 15;
constexpr int TILE_RECORD_TRAILER_BYTES = 13;

// "TileFile" with its zero byte.
const std::string TILE_FILE_MAGIC("TileFile", 9);

void appendInt32(TileFileBytes& bytes, std::int32_t value); // little-endian

// The 17-byte header: the magic, then two little-endian numbers.
TileFileBytes tileFileHeader(std::int32_t value, std::int32_t pixelFormat,
                             const std::string& magic = TILE_FILE_MAGIC);

// One record: reserved bytes (filled with reservedFill, which the reader must
// ignore), the tag with its zero byte and its stored length (tagLength overrides
// it), the tile's size and bytes per pixel, the pixels, more reserved bytes.
void appendTileRecord(TileFileBytes& bytes, const std::string& tag, std::int32_t rows,
                      std::int32_t columns, std::int32_t bytesPerPixel, const TileFileBytes& pixels,
                      unsigned char reservedFill = 0,
                      std::optional<std::int32_t> tagLength = std::nullopt);
