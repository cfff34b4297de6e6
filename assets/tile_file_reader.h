// The file side of the tile font: checks the header of a tile-font file and finds
// tagged tiles in it. Reports every failure to its caller and never ends the process.
// The file's layout is in assets/tile_file_format.h.
#pragma once

#include "assets/tile_file_format.h"

#include <cstdint>
#include <istream>
#include <vector>

// One tile's image as stored: rows top first, no padding between them.
struct TileImage {
    int rows = 0;
    int columns = 0;
    int bytesPerPixel = 0;
    std::vector<unsigned char> pixels;
};

enum class TileFileStatus {
    Ok,
    NotTileFile,  // the magic differs or the header is cut short
    BadStream,    // the stream met an unrecoverable read error before this search
    TagNotFound,  // the file ends before a record with the tag
    BadTagLength, // a tag length outside 1 to tileFile::MAX_TAG_BYTES
    BadTileSize,  // negative rows or columns, or fewer than one byte per pixel
    CutShort,     // a record ends before its sizes, pixels or trailer
};

class TileFileReader {
  public:
    // The stream stays the caller's and must outlive the reader.
    explicit TileFileReader(std::istream& file) : file(file) {}

    // Reads the header of a freshly opened file and notes the file's size.
    TileFileStatus begin();

    // Reads the header again, then the first record tagged exactly `tag` into `tile`,
    // searching from the start of the file. The pixel block is padded with zeros to
    // at least rows x columns x the bytes of the file's pixel format.
    TileFileStatus readTile(const char* tag, TileImage& tile);

    std::int32_t headerValue = 0;
    std::int32_t pixelFormat = 0;

    // The tag length and sizes of the last record read: what a failure was about.
    std::int32_t tagLength = 0;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t bytesPerPixel = 0;

  private:
    bool readHeader();
    bool readInt(std::int32_t& value);
    bool scratchHolds(const char* tag) const;

    std::istream& file;
    std::streamoff fileSize = 0;
    char scratch[tileFile::MAX_TAG_BYTES] = {};
};
