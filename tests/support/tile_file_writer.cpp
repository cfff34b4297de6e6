/*
 * Builds a tile file by appending to one byte vector, so the order of calls is the layout: the
 * header first, then one record per tile.
 */
#include "tests/support/tile_file_writer.h"

namespace {

constexpr int INT32_BITS = 32;
constexpr int BYTE_BITS = 8;

} // namespace

void appendInt32(TileFileBytes& bytes, std::int32_t value) {
    // Shifting the unsigned form puts the lowest byte first: 6407 is 0x1907 and becomes 07 19 00
    // 00.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < INT32_BITS; shift += BYTE_BITS) {
        bytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

TileFileBytes tileFileHeader(std::int32_t value, std::int32_t pixelFormat,
                             const std::string& magic) {
    TileFileBytes bytes(magic.begin(), magic.end());
    appendInt32(bytes, value);
    appendInt32(bytes, pixelFormat);
    return bytes;
}

void appendTileRecord(TileFileBytes& bytes, const std::string& tag, std::int32_t rows,
                      std::int32_t columns, std::int32_t bytesPerPixel, const TileFileBytes& pixels,
                      unsigned char reservedFill, std::optional<std::int32_t> tagLength) {
    bytes.insert(bytes.end(), TILE_RECORD_LEADER_BYTES, reservedFill);
    const std::string stored(tag.c_str(), tag.size() + 1);
    // An override changes only the stored number; the tag's bytes are still written in full.
    // Without one, a tag "A" gets length 2, its zero byte included.
    appendInt32(bytes, tagLength.value_or(static_cast<std::int32_t>(stored.size())));
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    appendInt32(bytes, rows);
    appendInt32(bytes, columns);
    appendInt32(bytes, bytesPerPixel);
    // The pixels go in as given, without a check against rows x columns x bytesPerPixel.
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    bytes.insert(bytes.end(), TILE_RECORD_TRAILER_BYTES, reservedFill);
}
