// The tile-font file's layout, stated once for its reader (assets/tile_file_reader)
// and for everything that writes one (the asset generator, the tests).
//
// A 17-byte header: MAGIC with its zero byte, a value that is only printed, and the
// pixel format of every tile (PIXEL_FORMAT_RGB or PIXEL_FORMAT_RGBA). Then records
// up to the end of the file, each: LEADING_RESERVED_BYTES, the tag length (1 to
// MAX_TAG_BYTES, counting the tag's zero byte), the tag, rows, columns, bytes per
// pixel, rows x columns x bytes-per-pixel pixel bytes (top row first, no padding),
// TRAILING_RESERVED_BYTES. All integers are 32-bit signed little-endian.
#pragma once

#include "assets/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tileFile {

constexpr char MAGIC[] = "TileFile"; // stored with its zero byte
constexpr int MAGIC_BYTES = sizeof(MAGIC);
constexpr int INT_BYTES = 4;
constexpr int HEADER_BYTES = MAGIC_BYTES + 2 * INT_BYTES;
constexpr int LEADING_RESERVED_BYTES = 15;
constexpr int TRAILING_RESERVED_BYTES = 13;
constexpr int MAX_TAG_BYTES = 256; // the longest tag, zero byte included

using Bytes = std::vector<unsigned char>;

inline void appendInt32(Bytes& bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int byte = 0; byte < INT_BYTES; ++byte) {
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * byte)));
    }
}

// The header; `magic` other than MAGIC (with its zero byte) only makes damaged files.
inline Bytes header(std::int32_t value, std::int32_t pixelFormat,
                    const std::string& magic = std::string(MAGIC, MAGIC_BYTES)) {
    Bytes bytes(magic.begin(), magic.end());
    appendInt32(bytes, value);
    appendInt32(bytes, pixelFormat);
    return bytes;
}

// One record. The reserved bytes are filled with `reservedFill`, which readers
// ignore; `tagLength` other than the tag's own only makes damaged files.
inline void appendRecord(Bytes& bytes, const std::string& tag, std::int32_t rows,
                         std::int32_t columns, std::int32_t bytesPerPixel, const Bytes& pixels,
                         unsigned char reservedFill = 0,
                         std::optional<std::int32_t> tagLength = std::nullopt) {
    bytes.insert(bytes.end(), LEADING_RESERVED_BYTES, reservedFill);
    const std::string stored(tag.c_str(), tag.size() + 1);
    appendInt32(bytes, tagLength.value_or(static_cast<std::int32_t>(stored.size())));
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    appendInt32(bytes, rows);
    appendInt32(bytes, columns);
    appendInt32(bytes, bytesPerPixel);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    bytes.insert(bytes.end(), TRAILING_RESERVED_BYTES, reservedFill);
}

} // namespace tileFile
