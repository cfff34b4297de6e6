/*
 * Turns tagged records of a tile-font file into tile images and textures. The constructor opens
 * the file, checks its header and measures its size, and that size later bounds what a record may
 * claim. Each search rewinds the shared stream, rereads the header and walks the records in file
 * order, skipping pixel blocks until a tag matches. Tag and trailer bytes pass through one scratch
 * buffer, so a tag must be compared before the buffer is used again. Failures print a line and end
 * the process, so callers get no error value to check.
 */
#include "assets/tile_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char MAGIC[] = "TileFile"; // stored with its zero byte
// 8 letters plus the zero byte make 9; with two 4-byte integers the header comes to 17 bytes.
constexpr std::streamsize MAGIC_BYTES = sizeof(MAGIC);
constexpr std::streamoff LEADING_RESERVED_BYTES = 15;
constexpr std::streamoff TRAILING_RESERVED_BYTES = 13;
constexpr int INT_BYTES = 4;
constexpr int BITS_PER_BYTE = 8;
constexpr int RGB_BYTES = 3;
constexpr int RGBA_BYTES = 4;

[[noreturn]] void endProcess() {
    std::fflush(stdout);
    std::exit(EXIT_SUCCESS);
}

[[noreturn]] void failNotTileFile() {
    std::printf("not a TileFile, exiting....\n");
    endProcess();
}

[[noreturn]] void failBadStream() {
    std::printf("Input file is bad.. kill program..!!\n");
    endProcess();
}

[[noreturn]] void failTagNotFound(const char* tag) {
    std::printf("\n!!didn't find your tag,%s exiting program!!\n", tag);
    endProcess();
}

[[noreturn]] void failTagLength(std::int32_t tagLength) {
    std::printf("TileFile tag length %d is out of range, exiting....\n",
                static_cast<int>(tagLength));
    endProcess();
}

[[noreturn]] void failTileSize(std::int32_t rows, std::int32_t columns,
                               std::int32_t bytesPerPixel) {
    std::printf("TileFile tile size %d x %d x %d is out of range, exiting....\n",
                static_cast<int>(rows), static_cast<int>(columns), static_cast<int>(bytesPerPixel));
    endProcess();
}

[[noreturn]] void failCutShort() {
    std::printf("TileFile record is cut short, exiting....\n");
    endProcess();
}

// Sets the minimum size of a tile's pixel block in readTile; with 0 the stored size alone decides.
int bytesForPixelFormat(int pixelFormat) {
    if (pixelFormat == PIXEL_FORMAT_RGBA) {
        return RGBA_BYTES;
    }
    if (pixelFormat == PIXEL_FORMAT_RGB) {
        return RGB_BYTES;
    }
    return 0; // nothing is uploaded for other formats
}

// Size of a record's pixel block, which with the record's trailer must lie within the
// `remaining` bytes of the file. Divides instead of multiplying three 31-bit sizes,
// which could overflow.
std::uint64_t checkedBlockBytes(std::int32_t rows, std::int32_t columns, std::int32_t bytesPerPixel,
                                std::uint64_t remaining) {
    // Must come first: the casts below need non-negative sizes and the division a non-zero
    // divisor. Zero rows or columns pass and give an empty block.
    if (rows < 0 || columns < 0 || bytesPerPixel < 1) {
        failTileSize(rows, columns, bytesPerPixel);
    }
    const std::uint64_t pixelCount =
        static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
    // Two 31-bit factors fit in 64 bits, the third might not. With 100 bytes remaining and 3 per
    // pixel, up to 33 pixels pass here; 33 pixels take 99 bytes, and the trailer check below then
    // rejects them, as 99 + 13 exceeds 100.
    if (pixelCount > remaining / static_cast<std::uint64_t>(bytesPerPixel)) {
        failCutShort();
    }
    const std::uint64_t blockBytes = pixelCount * static_cast<std::uint64_t>(bytesPerPixel);
    if (blockBytes + TRAILING_RESERVED_BYTES > remaining) {
        failCutShort();
    }
    return blockBytes;
}

} // namespace

TileFont::TileFont(int tileWidth, int tileHeight) : tileWidth(tileWidth), tileHeight(tileHeight) {
    fontFile.open(FONT_FILE_NAME, std::ios::in | std::ios::binary);
    if (!fontFile.is_open()) {
        failNotTileFile();
    }
    readHeader();
    std::printf("TileFile %d %d\n", headerValue, pixelFormat);
    // Leaves the stream at the end of the file; readTile seeks back before it reads.
    fontFile.seekg(0, std::ios::end);
    fileSize = fontFile.tellg();
}

void TileFont::readHeader() {
    std::int32_t value = 0;
    std::int32_t format = 0;
    // Evaluation order is file order: magic, value, format. The members are assigned after all
    // three succeed.
    if (!fontFile.read(scratch, MAGIC_BYTES) || std::memcmp(scratch, MAGIC, MAGIC_BYTES) != 0 ||
        !tryReadInt(value) || !tryReadInt(format)) {
        failNotTileFile();
    }
    headerValue = value;
    pixelFormat = format;
}

bool TileFont::tryReadInt(std::int32_t& value) {
    unsigned char bytes[INT_BYTES];
    if (!fontFile.read(reinterpret_cast<char*>(bytes), INT_BYTES)) {
        return false;
    }
    std::uint32_t bits = 0;
    // Goes from the last byte to the first, so the first ends up lowest: bytes 1, 2, 0, 0 give 2 *
    // 256 + 1 = 513 on a machine of either byte order.
    for (int i = INT_BYTES - 1; i >= 0; --i) {
        bits = bits << BITS_PER_BYTE | bytes[i];
    }
    value = static_cast<std::int32_t>(bits);
    return true;
}

// For integers inside a record, where the end of the file means damage; tryReadInt leaves that
// decision to its caller.
std::int32_t TileFont::readInt() {
    std::int32_t value = 0;
    if (!tryReadInt(value)) {
        failCutShort();
    }
    return value;
}

// Needs tagLength between 1 and FONT_SCRATCH_BYTES, which readTile checks first. A stored "a" plus
// zero byte has length 2 but storedLength 1, so it matches "a" and not "ab".
bool TileFont::scratchHolds(const char* tag, int tagLength) const {
    // The stored tag ends at its zero byte, or at its length if it has none.
    const char* end =
        static_cast<const char*>(std::memchr(scratch, '\0', static_cast<std::size_t>(tagLength)));
    const std::size_t storedLength = end != nullptr ? static_cast<std::size_t>(end - scratch)
                                                    : static_cast<std::size_t>(tagLength);
    return std::strlen(tag) == storedLength && std::memcmp(scratch, tag, storedLength) == 0;
}

TileImage TileFont::readTile(const char* tag) {
    // Has to precede clear(), which would erase the bad state as well.
    if (fontFile.bad()) {
        failBadStream();
    }
    // A failed read at the end of the file must not spoil the next search.
    fontFile.clear();
    fontFile.seekg(0);
    readHeader();
    for (;;) {
        std::int32_t tagLength = 0;
        // Seeking beyond the end does not fail by itself; the read after it does, and that is how
        // the loop ends when no record matches.
        fontFile.seekg(LEADING_RESERVED_BYTES, std::ios::cur);
        if (!tryReadInt(tagLength)) {
            failTagNotFound(tag);
        }
        // Keeps the read below inside scratch.
        if (tagLength < 1 || tagLength > FONT_SCRATCH_BYTES) {
            failTagLength(tagLength);
        }
        if (!fontFile.read(scratch, tagLength)) {
            failTagNotFound(tag);
        }
        const bool matches = scratchHolds(tag, tagLength);

        const std::int32_t rows = readInt();
        const std::int32_t columns = readInt();
        const std::int32_t bytesPerPixel = readInt();
        const std::uint64_t remaining =
            static_cast<std::uint64_t>(std::max<std::streamoff>(fileSize - fontFile.tellg(), 0));
        // Checked for skipped records too, so the seek below stays within the file and lands on
        // the next record.
        const std::uint64_t blockBytes = checkedBlockBytes(rows, columns, bytesPerPixel, remaining);

        if (!matches) {
            fontFile.seekg(static_cast<std::streamoff>(blockBytes) + TRAILING_RESERVED_BYTES,
                           std::ios::cur);
            continue;
        }
        TileImage tile;
        tile.rows = rows;
        tile.columns = columns;
        tile.bytesPerPixel = bytesPerPixel;
        // The texture build reads as many bytes as the file's pixel format says, even
        // when a tile's own bytesPerPixel is smaller: pad so it never reads past.
        const std::uint64_t formatBytes =
            static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) *
            static_cast<std::uint64_t>(bytesForPixelFormat(pixelFormat));
        // A 2 x 2 tile with 3 bytes per pixel in an RGBA file stores 12 bytes but gets 16, the
        // last 4 zero.
        tile.pixels.assign(static_cast<std::size_t>(std::max(blockBytes, formatBytes)), 0);
        // The trailer overwrites the tag in scratch, which is no longer needed; reading it
        // confirms that the record is complete.
        if (!fontFile.read(reinterpret_cast<char*>(tile.pixels.data()),
                           static_cast<std::streamsize>(blockBytes)) ||
            !fontFile.read(scratch, TRAILING_RESERVED_BYTES)) {
            failCutShort();
        }
        return tile;
    }
}

std::unique_ptr<Texture> TileFont::findTag(const char* tag) {
    const TileImage tile = readTile(tag);
    auto texture = std::make_unique<Texture>();
    // Passes the file's pixel format, not the tile's own bytesPerPixel, so it relies on readTile's
    // padding. Columns go before rows.
    texture->createFromPixels(tile.pixels.data(), pixelFormat, tile.columns, tile.rows);
    return texture;
}
