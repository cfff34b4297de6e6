#include "app/data_files.h"

#include "render/texture.h"
#include "render/tile_font.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct RequiredFile {
    const char* name;
    // What the file's reader prints when it cannot open it.
    const char* readerLine;
};

constexpr const char* JPEG_READER_LINE = "Unable to load JPG File!";
constexpr const char* TGA_READER_LINE = "Unable to load TGA File!Error, MB_OK";
constexpr const char* FONT_READER_LINE = "not a TileFile, exiting....";

// In the order start-up reads them; the block pictures are read again at
// each game's start.
const RequiredFile REQUIRED_FILES[] = {
    {FONT_FILE_NAME, FONT_READER_LINE},      {MENU_PICTURE_FILE, JPEG_READER_LINE},
    {CHROME_TEXTURE_FILE, JPEG_READER_LINE}, {HUD_PICTURE_FILE, TGA_READER_LINE},
    {BLOCK_TEXTURE_FILE, JPEG_READER_LINE},
};

// Why the file cannot be read: the system's reason, "empty file", or "not a
// regular file"; empty when it can be read.
std::string unreadableReason(const char* fileName) {
    // Not blocking on a pipe or a device put in the file's place.
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat status {};
    std::string reason;
    char firstByte = 0;
    if (::fstat(fd, &status) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        reason = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        reason = "not a regular file";
    } else {
        const ssize_t got = ::read(fd, &firstByte, 1);
        if (got < 0) {
            reason = std::strerror(errno);
        } else if (got == 0) {
            reason = "empty file";
        }
    }
    ::close(fd);
    return reason;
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
