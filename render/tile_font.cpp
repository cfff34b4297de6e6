#include "render/tile_font.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The reason a font file was refused, for the line that names the file.
const char* reasonFor(TileFileStatus status) {
    switch (status) {
    case TileFileStatus::NotTileFile:
        return "not a tile font file";
    case TileFileStatus::BadStream:
        return "read error";
    case TileFileStatus::TagNotFound:
        return "a glyph is missing";
    case TileFileStatus::BadTagLength:
    case TileFileStatus::BadTileSize:
        return "a damaged tile record";
    case TileFileStatus::CutShort:
    case TileFileStatus::Ok: // not a failure; never passed here
        break;
    }
    return "a tile record is cut short";
}

// The font cannot be built without its file: its line on the console, a line
// naming the file and the reason, then the end.
[[noreturn]] void fail(TileFileStatus status, const TileFileReader& reader, const char* tag,
                       const char* reason) {
    switch (status) {
    case TileFileStatus::NotTileFile:
        std::printf("%s\n", NOT_A_TILE_FILE_LINE);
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
    std::printf("%s: %s\n", FONT_FILE_NAME, reason != nullptr ? reason : reasonFor(status));
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// Why a font file that did not open or gave no header cannot be read: the
// system's reason, or an empty file.
std::string unopenedReason(const std::ifstream& file) {
    if (!file.is_open()) {
        return std::strerror(errno);
    }
    struct stat status {};
    if (::stat(FONT_FILE_NAME, &status) == 0 && S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (::stat(FONT_FILE_NAME, &status) == 0 && status.st_size == 0) {
        return "empty file";
    }
    return "";
}

} // namespace

TileFont::TileFont(int tileWidth, int tileHeight, bool readFile)
    : tileWidth(tileWidth), tileHeight(tileHeight) {
    if (!readFile) {
        return;
    }
    errno = 0;
    fontFile.open(FONT_FILE_NAME, std::ios::in | std::ios::binary);
    const TileFileStatus status =
        fontFile.is_open() ? fileReader.begin() : TileFileStatus::NotTileFile;
    if (status != TileFileStatus::Ok) {
        const std::string reason = unopenedReason(fontFile);
        fail(status, fileReader, nullptr, reason.empty() ? nullptr : reason.c_str());
    }
    headerValue = fileReader.headerValue;
    pixelFormat = fileReader.pixelFormat;
    std::printf("TileFile %d %d\n", headerValue, pixelFormat);
}

TileImage TileFont::readTile(const char* tag) {
    TileImage tile;
    const TileFileStatus status = fileReader.readTile(tag, tile);
    if (status != TileFileStatus::Ok) {
        fail(status, fileReader, tag, nullptr);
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
