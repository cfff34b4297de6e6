#include "assets/jpeg_reader.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr const char* OPEN_FAILURE_MESSAGE = "Unable to load JPG File!";

constexpr unsigned CHANNEL_MAX = 255;

constexpr int CMYK_CYAN = 0;
constexpr int CMYK_MAGENTA = 1;
constexpr int CMYK_YELLOW = 2;
constexpr int CMYK_BLACK = 3;

// Adobe applications write CMYK JPEGs with every channel inverted (255 = no ink);
// libjpeg hands the stored values through unchanged.
unsigned char inkToLight(unsigned char ink, unsigned char black, bool inverted) {
    const unsigned lightInk = inverted ? ink : CHANNEL_MAX - ink;
    const unsigned lightBlack = inverted ? black : CHANNEL_MAX - black;
    return static_cast<unsigned char>(lightInk * lightBlack / CHANNEL_MAX);
}

void convertCmykToRgb(const std::vector<unsigned char>& cmyk, bool inverted, int components,
                      std::vector<unsigned char>& rgb) {
    unsigned char* out = rgb.data();
    for (std::size_t i = 0; i < cmyk.size(); i += static_cast<std::size_t>(components)) {
        const unsigned char black = cmyk[i + CMYK_BLACK];
        *out++ = inkToLight(cmyk[i + CMYK_CYAN], black, inverted);
        *out++ = inkToLight(cmyk[i + CMYK_MAGENTA], black, inverted);
        *out++ = inkToLight(cmyk[i + CMYK_YELLOW], black, inverted);
    }
}

// The reader's own line, then the file and the reason on a line of their own.
void printFailure(const char* fileName, const char* reason) {
    std::printf("%s\n%s: %s\n", OPEN_FAILURE_MESSAGE, fileName, reason);
    std::fflush(stdout);
}

// libjpeg's standard error manager, whose messages (a fatal one ends the
// process with status 1) also name the file they are about.
struct NamedErrorManager {
    jpeg_error_mgr standard;
    const char* fileName;
};

void printNamedMessage(j_common_ptr decompressor) {
    char message[JMSG_LENGTH_MAX];
    decompressor->err->format_message(decompressor, message);
    const auto* manager = reinterpret_cast<const NamedErrorManager*>(decompressor->err);
    std::fprintf(stderr, "%s: %s\n", manager->fileName, message);
}

} // namespace

bool decodeJpeg(jpeg_decompress_struct& decompressor, Image& image) {
    jpeg_read_header(&decompressor, TRUE);
    // The texture loader takes every JPEG as three-byte RGB: ask libjpeg for RGB
    // where it can produce it, convert CMYK here, refuse anything else.
    bool fromCmyk = false;
    switch (decompressor.out_color_space) {
    case JCS_RGB:
        break;
    case JCS_GRAYSCALE:
        decompressor.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
        fromCmyk = true;
        break;
    default:
        return false;
    }
    jpeg_start_decompress(&decompressor);

    const int components = decompressor.output_components;
    const std::size_t width = decompressor.output_width;
    const std::size_t height = decompressor.output_height;
    const std::size_t rowLength = width * static_cast<std::size_t>(components);
    image.bytesPerPixel = Image::RGB_BYTES;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(width * height * Image::RGB_BYTES, 0);

    std::vector<unsigned char> cmyk;
    if (fromCmyk) {
        cmyk.assign(rowLength * height, 0);
    }
    unsigned char* target = fromCmyk ? cmyk.data() : image.pixels.data();
    std::vector<JSAMPROW> rows(height);
    for (std::size_t i = 0; i < height; ++i) {
        rows[i] = target + i * rowLength;
    }
    std::size_t rowsRead = 0;
    while (decompressor.output_scanline < decompressor.output_height) {
        rowsRead += jpeg_read_scanlines(&decompressor, rows.data() + rowsRead,
                                        static_cast<JDIMENSION>(height - rowsRead));
    }
    jpeg_finish_decompress(&decompressor);

    if (fromCmyk) {
        convertCmykToRgb(cmyk, decompressor.saw_Adobe_marker != 0, components, image.pixels);
    }
    return true;
}

std::unique_ptr<Image> loadJpeg(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        printFailure(fileName, std::strerror(errno));
        return nullptr;
    }
    jpeg_decompress_struct decompressor;
    NamedErrorManager errorManager{};
    decompressor.err = jpeg_std_error(&errorManager.standard);
    errorManager.standard.output_message = printNamedMessage;
    errorManager.fileName = fileName;
    jpeg_create_decompress(&decompressor);
    jpeg_stdio_src(&decompressor, file);

    auto image = std::make_unique<Image>();
    const bool decoded = decodeJpeg(decompressor, *image);

    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    if (!decoded) {
        printFailure(fileName, "its colours have no RGB form");
        return nullptr;
    }
    return image;
}
