#include "tile_font_writer.h"

#include <iterator>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr char MAGIC[] = "TileFile"; // stored with its terminating zero

void putLe32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>((bits >> shift) & 0xFF));
}

} // namespace

void TileFontWriter::addTile(const std::string& tag, int rows, int columns,
                             const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<size_t>(rows) * columns * BYTES_PER_PIXEL) {
        throw std::invalid_argument("tile pixel count does not match its size");
    }
    tiles_.push_back(Tile{tag, rows, columns, rgba});
}

std::vector<uint8_t> TileFontWriter::encode() const {
    std::vector<uint8_t> out(std::begin(MAGIC), std::end(MAGIC));
    putLe32(out, HEADER_VALUE);
    putLe32(out, PIXEL_FORMAT_RGBA);
    for (const Tile& tile : tiles_) {
        out.insert(out.end(), LEADING_RESERVED_BYTES, 0);
        putLe32(out, static_cast<int32_t>(tile.tag.size() + 1));
        out.insert(out.end(), tile.tag.begin(), tile.tag.end());
        out.push_back(0);
        putLe32(out, tile.rows);
        putLe32(out, tile.columns);
        putLe32(out, BYTES_PER_PIXEL);
        out.insert(out.end(), tile.rgba.begin(), tile.rgba.end());
        out.insert(out.end(), TRAILING_RESERVED_BYTES, 0);
    }
    return out;
}

} // namespace assetgen
