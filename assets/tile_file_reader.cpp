/*
 * Finds a tile by its tag, walking the file's records from the first one at each search. begin
 * checks the header and measures the file; readTile weighs each record against that size before
 * skipping or loading it, so begin must come first. Magic, tags and trailers are all read into the
 * same scratch buffer, which holds a tag only until the next such read.
 */
#include "assets/tile_file_reader.h"

#include "assets/image.h"
#include "assets/tile_file_format.h"

#include <algorithm>
#include <cstring>

namespace {

using tileFile::INT_BYTES;
using tileFile::MAGIC;
using tileFile::MAGIC_BYTES;
constexpr std::streamoff LEADING_RESERVED_BYTES = tileFile::LEADING_RESERVED_BYTES;
constexpr std::streamoff TRAILING_RESERVED_BYTES = tileFile::TRAILING_RESERVED_BYTES;
constexpr int BITS_PER_BYTE = 8;

int bytesForPixelFormat(int pixelFormat) {
    if (pixelFormat == PIXEL_FORMAT_RGBA) {
        return Image::RGBA_BYTES;
    }
    if (pixelFormat == PIXEL_FORMAT_RGB) {
        return Image::RGB_BYTES;
    }
    return 0; // nothing is uploaded for other formats
}

// Size of a record's pixel block, which with the record's trailer must lie within the
// `remaining` bytes of the file. Divides instead of multiplying three 31-bit sizes,
// which could overflow.
TileFileStatus checkBlockBytes(std::int32_t rows, std::int32_t columns, std::int32_t bytesPerPixel,
                               std::uint64_t remaining, std::uint64_t& blockBytes) {
    // Rejecting a bytesPerPixel below 1 also keeps the division below from dividing by zero. Zero
    // rows or columns pass and give an empty block.
    if (rows < 0 || columns < 0 || bytesPerPixel < 1) {
        return TileFileStatus::BadTileSize;
    }
    const std::uint64_t pixelCount =
        static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
    if (pixelCount > remaining / static_cast<std::uint64_t>(bytesPerPixel)) {
        return TileFileStatus::CutShort;
    }
    blockBytes = pixelCount * static_cast<std::uint64_t>(bytesPerPixel);
    // A 32 x 32 tile of 4 bytes per pixel has a block of 4096 bytes, so at least 4109 must remain.
    if (blockBytes + TRAILING_RESERVED_BYTES > remaining) {
        return TileFileStatus::CutShort;
    }
    return TileFileStatus::Ok;
}

} // namespace

TileFileStatus TileFileReader::begin() {
    if (!readHeader()) {
        return TileFileStatus::NotTileFile;
    }
    file.seekg(0, std::ios::end);
    fileSize = file.tellg();
    return TileFileStatus::Ok;
}

// Leaves the stream at the first record. The members are set only once all the reads have
// succeeded, so a failure keeps their former values.
bool TileFileReader::readHeader() {
    std::int32_t value = 0;
    std::int32_t format = 0;
    if (!file.read(scratch, MAGIC_BYTES) || std::memcmp(scratch, MAGIC, MAGIC_BYTES) != 0 ||
        !readInt(value) || !readInt(format)) {
        return false;
    }
    headerValue = value;
    pixelFormat = format;
    return true;
}

// Builds the number from the last byte down, whatever the machine's own byte order: 0x20, 0, 0, 0
// gives 32. On a failed read value is left alone.
bool TileFileReader::readInt(std::int32_t& value) {
    unsigned char bytes[INT_BYTES];
    if (!file.read(reinterpret_cast<char*>(bytes), INT_BYTES)) {
        return false;
    }
    std::uint32_t bits = 0;
    for (int i = INT_BYTES - 1; i >= 0; --i) {
        bits = bits << BITS_PER_BYTE | bytes[i];
    }
    value = static_cast<std::int32_t>(bits);
    return true;
}

// Needs scratch and tagLength from the same record; bytes beyond tagLength may be left from an
// earlier read. Lengths are compared first, so memcmp never runs past the end of tag.
bool TileFileReader::scratchHolds(const char* tag) const {
    // The stored tag ends at its zero byte, or at its length if it has none.
    const char* end =
        static_cast<const char*>(std::memchr(scratch, '\0', static_cast<std::size_t>(tagLength)));
    const std::size_t storedLength = end != nullptr ? static_cast<std::size_t>(end - scratch)
                                                    : static_cast<std::size_t>(tagLength);
    return std::strlen(tag) == storedLength && std::memcmp(scratch, tag, storedLength) == 0;
}

TileFileStatus TileFileReader::readTile(const char* tag, TileImage& tile) {
    if (file.bad()) {
        return TileFileStatus::BadStream;
    }
    // A failed read at the end of the file must not spoil the next search.
    file.clear();
    // Starting over makes the order of searches irrelevant, and the first record with the tag
    // wins.
    file.seekg(0);
    if (!readHeader()) {
        return TileFileStatus::NotTileFile;
    }
    for (;;) {
        file.seekg(LEADING_RESERVED_BYTES, std::ios::cur);
        // The file's normal end shows up here: seeking past it need not fail, but this read does.
        if (!readInt(tagLength)) {
            return TileFileStatus::TagNotFound;
        }
        // Must come before the read, since tagLength says how many bytes go into scratch.
        if (tagLength < 1 || tagLength > tileFile::MAX_TAG_BYTES) {
            return TileFileStatus::BadTagLength;
        }
        if (!file.read(scratch, tagLength)) {
            return TileFileStatus::TagNotFound;
        }
        const bool matches = scratchHolds(tag);

        if (!readInt(rows) || !readInt(columns) || !readInt(bytesPerPixel)) {
            return TileFileStatus::CutShort;
        }
        // Counted from the first pixel byte. A negative difference is raised to 0, as it would
        // turn into a huge unsigned number.
        const std::uint64_t remaining =
            static_cast<std::uint64_t>(std::max<std::streamoff>(fileSize - file.tellg(), 0));
        std::uint64_t blockBytes = 0;
        const TileFileStatus block =
            checkBlockBytes(rows, columns, bytesPerPixel, remaining, blockBytes);
        // Records that do not match are checked too, because the skip relies on their sizes; a bad
        // one ends the search.
        if (block != TileFileStatus::Ok) {
            return block;
        }

        if (!matches) {
            file.seekg(static_cast<std::streamoff>(blockBytes) + TRAILING_RESERVED_BYTES,
                       std::ios::cur);
            continue;
        }
        // From here on tile is overwritten, so after a CutShort below its contents are not to be
        // used.
        tile.rows = rows;
        tile.columns = columns;
        tile.bytesPerPixel = bytesPerPixel;
        // The texture build reads as many bytes as the file's pixel format says, even
        // when a tile's own bytesPerPixel is smaller: pad so it never reads past.
        const std::uint64_t formatBytes =
            static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) *
            static_cast<std::uint64_t>(bytesForPixelFormat(pixelFormat));
        // A 16 x 16 tile of 3 bytes per pixel in an RGBA file reads 768 bytes into 1024, the last
        // 256 staying zero.
        tile.pixels.assign(static_cast<std::size_t>(std::max(blockBytes, formatBytes)), 0);
        if (!file.read(reinterpret_cast<char*>(tile.pixels.data()),
                       static_cast<std::streamsize>(blockBytes)) ||
            !file.read(scratch, TRAILING_RESERVED_BYTES)) {
            return TileFileStatus::CutShort;
        }
        return TileFileStatus::Ok;
    }
}
