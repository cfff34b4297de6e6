#include "app/data_files.h"

#include "assets/jpeg_reader.h"
#include "assets/tga_reader.h"
#include "platform/files.h"
#include "render/texture.h"
#include "render/tile_font.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct RequiredFile {
    const char* name;
    // What the file's reader prints when it cannot open it.
    const char* readerLine;
};

// In the order start-up reads them; the block pictures are read again at
// each game's start.
const RequiredFile REQUIRED_FILES[] = {
    {FONT_FILE_NAME, NOT_A_TILE_FILE_LINE},        {MENU_PICTURE_FILE, JPEG_OPEN_FAILURE_LINE},
    {CHROME_TEXTURE_FILE, JPEG_OPEN_FAILURE_LINE}, {HUD_PICTURE_FILE, TGA_OPEN_FAILURE_LINE},
    {BLOCK_TEXTURE_FILE, JPEG_OPEN_FAILURE_LINE},
};

// Why the file cannot be read: the system's reason, "empty file", or "not a
// regular file"; empty when it can be read. Its first byte is enough to know.
std::string unreadableReason(const char* fileName) {
    std::string firstByte;
    if (!files::readStart(fileName, 1, firstByte)) {
        return files::readFailureText(errno);
    }
    return firstByte.empty() ? "empty file" : "";
}

} // namespace

void checkDataFiles() {
    for (const RequiredFile& file : REQUIRED_FILES) {
        const std::string reason = unreadableReason(file.name);
        if (!reason.empty()) {
            std::printf("%s\n%s: %s\n", file.readerLine, file.name, reason.c_str());
            std::fflush(stdout);
            std::exit(EXIT_FAILURE);
        }
    }
}
