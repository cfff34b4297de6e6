#include "render/tile_font.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void endProcess() {
    std::fflush(stdout);
    std::exit(EXIT_SUCCESS);
}

// The font cannot be built without its file: one line on the console, then the end.
[[noreturn]] void fail(TileFileStatus status, const TileFileReader& reader, const char* tag) {
    switch (status) {
    case TileFileStatus::NotTileFile:
        std::printf("not a TileFile, exiting....\n");
        break;
    case TileFileStatus::BadStream:
        std::printf("Input file is bad.. kill program..!!\n");
        break;
    case TileFileStatus::TagNotFound:
        std::printf("\n!!didn't find your tag,%s exiting program!!\n", tag);
        break;
    case TileFileStatus::BadTagLength:
        std::printf("TileFile tag length %d is out of range, exiting....\n",
                    static_cast<int>(reader.tagLength));
        break;
    case TileFileStatus::BadTileSize:
        std::printf("TileFile tile size %d x %d x %d is out of range, exiting....\n",
                    static_cast<int>(reader.rows), static_cast<int>(reader.columns),
                    static_cast<int>(reader.bytesPerPixel));
        break;
    case TileFileStatus::CutShort:
    case TileFileStatus::Ok: // not a failure; never passed here
        std::printf("TileFile record is cut short, exiting....\n");
        break;
    }
    endProcess();
}

} // namespace

TileFont::TileFont(int tileWidth, int tileHeight) : tileWidth(tileWidth), tileHeight(tileHeight) {
    fontFile.open(FONT_FILE_NAME, std::ios::in | std::ios::binary);
    const TileFileStatus status =
        fontFile.is_open() ? fileReader.begin() : TileFileStatus::NotTileFile;
    if (status != TileFileStatus::Ok) {
        fail(status, fileReader, nullptr);
    }
    headerValue = fileReader.headerValue;
    pixelFormat = fileReader.pixelFormat;
    std::printf("TileFile %d %d\n", headerValue, pixelFormat);
}

TileImage TileFont::readTile(const char* tag) {
    TileImage tile;
    const TileFileStatus status = fileReader.readTile(tag, tile);
    if (status != TileFileStatus::Ok) {
        fail(status, fileReader, tag);
    }
    headerValue = fileReader.headerValue;
    pixelFormat = fileReader.pixelFormat;
    return tile;
}

std::unique_ptr<Texture> TileFont::findTag(const char* tag) {
    const TileImage tile = readTile(tag);
    auto texture = std::make_unique<Texture>();
    texture->createFromPixels(tile.pixels.data(), pixelFormat, tile.columns, tile.rows);
    return texture;
}
