/*
 * Collects tagged RGBA tiles and serialises them, in the order they were added, behind one header;
 * encode leaves the tiles in place, so it can be called again.
 */
#include "tile_font_writer.h"

#include "assets/tile_file_format.h"

#include <stdexcept>

namespace assetgen {

void TileFontWriter::addTile(const std::string& tag, int rows, int columns,
                             const std::vector<uint8_t>& rgba) {
    // Widened to size_t before multiplying; a 2 by 3 tile needs 24 bytes.
    if (rgba.size() != static_cast<size_t>(rows) * columns * BYTES_PER_PIXEL) {
        throw std::invalid_argument("tile pixel count does not match its size");
    }
    tiles_.push_back(Tile{tag, rows, columns, rgba});
}

std::vector<uint8_t> TileFontWriter::encode() const {
    tileFile::Bytes out = tileFile::header(HEADER_VALUE, PIXEL_FORMAT_RGBA);
    for (const Tile& tile : tiles_) {
        tileFile::appendRecord(out, tile.tag, tile.rows, tile.columns, BYTES_PER_PIXEL, tile.rgba);
    }
    return out;
}

} // namespace assetgen
