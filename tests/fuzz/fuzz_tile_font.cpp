// Any bytes as the tile-font file: the reader must report every damaged file to its
// caller, never read or write outside its buffers, never allocate more than the file
// can fill, and find the same tile however often it is asked.
#include "assets/tile_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The glyphs' tags at both ends of their ranges, a case the file must match exactly,
// and the empty tag, which a record whose tag starts with its zero byte answers.
constexpr const char* SEARCHED_TAGS[] = {"a", "z", "0", "9", "A", ""};
// The largest pixel block per file byte: a one-byte-per-pixel tile padded to RGBA.
constexpr std::size_t MAX_PADDING_FACTOR = 4;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool sameTile(const TileImage& a, const TileImage& b) {
    return a.rows == b.rows && a.columns == b.columns && a.bytesPerPixel == b.bytesPerPixel &&
           a.pixels == b.pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    TileFileReader reader(file);
    if (reader.begin() != TileFileStatus::Ok) {
        return 0;
    }
    for (const char* tag : SEARCHED_TAGS) {
        TileImage first;
        const TileFileStatus status = reader.readTile(tag, first);
        check(status != TileFileStatus::BadStream);
        if (status == TileFileStatus::Ok) {
            check(first.rows >= 0 && first.columns >= 0 && first.bytesPerPixel >= 1);
            const std::uint64_t blockBytes = static_cast<std::uint64_t>(first.rows) *
                                             static_cast<std::uint64_t>(first.columns) *
                                             static_cast<std::uint64_t>(first.bytesPerPixel);
            check(first.pixels.size() >= blockBytes);
            check(first.pixels.size() <= size * MAX_PADDING_FACTOR);
        }
        // Every search starts again from the top of the file.
        TileImage second;
        check(reader.readTile(tag, second) == status);
        check(status != TileFileStatus::Ok || sameTile(first, second));
    }
    return 0;
}
