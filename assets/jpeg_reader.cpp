#include "assets/jpeg_reader.h"

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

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
void addFailure(PictureReading& reading, const char* fileName, const char* reason) {
    reading.lines.push_back(
        {false, std::string(JPEG_OPEN_FAILURE_LINE) + "\n" + fileName + ": " + reason + "\n"});
}

// libjpeg's standard error manager, whose messages also name the file they are
// about, kept in the reading instead of printed. A fatal error returns to the
// reader through `escape` where the standard manager would end the process:
// that must not happen on a worker thread.
struct RecordingErrorManager {
    jpeg_error_mgr standard;
    const char* fileName;
    PictureReading* reading;
    std::jmp_buf escape;
};

void recordMessage(j_common_ptr decompressor) {
    char message[JMSG_LENGTH_MAX];
    decompressor->err->format_message(decompressor, message);
    auto* manager = reinterpret_cast<RecordingErrorManager*>(decompressor->err);
    manager->reading->lines.push_back(
        {true, std::string(manager->fileName) + ": " + message + "\n"});
}

[[noreturn]] void escapeFromError(j_common_ptr decompressor) {
    decompressor->err->output_message(decompressor);
    auto* manager = reinterpret_cast<RecordingErrorManager*>(decompressor->err);
    std::longjmp(manager->escape, 1);
}

// What the decoding needs besides the picture. Owned by the reader's frame, so
// that an escape from libjpeg skips no destructor.
struct DecodeBuffers {
    std::vector<unsigned char> cmyk;
    std::vector<JSAMPROW> rows;
};

// Runs the decompression on a decompressor whose source is already set up.
// Returns false, leaving `image` empty, when the picture has no RGB form.
bool decodeJpeg(jpeg_decompress_struct& decompressor, Image& image, DecodeBuffers& buffers) {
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

    if (fromCmyk) {
        buffers.cmyk.assign(rowLength * height, 0);
    }
    unsigned char* target = fromCmyk ? buffers.cmyk.data() : image.pixels.data();
    buffers.rows.resize(height);
    for (std::size_t i = 0; i < height; ++i) {
        buffers.rows[i] = target + i * rowLength;
    }
    std::size_t rowsRead = 0;
    while (decompressor.output_scanline < decompressor.output_height) {
        rowsRead += jpeg_read_scanlines(&decompressor, buffers.rows.data() + rowsRead,
                                        static_cast<JDIMENSION>(height - rowsRead));
    }
    jpeg_finish_decompress(&decompressor);

    if (fromCmyk) {
        convertCmykToRgb(buffers.cmyk, decompressor.saw_Adobe_marker != 0, components,
                         image.pixels);
    }
    return true;
}

} // namespace

PictureReading readJpeg(const char* fileName) {
    PictureReading reading;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        addFailure(reading, fileName, std::strerror(errno));
        return reading;
    }
    // Zeroed, so that destroying it is safe whenever an escape comes.
    jpeg_decompress_struct decompressor{};
    RecordingErrorManager errorManager{};
    decompressor.err = jpeg_std_error(&errorManager.standard);
    errorManager.standard.output_message = recordMessage;
    errorManager.standard.error_exit = escapeFromError;
    errorManager.fileName = fileName;
    errorManager.reading = &reading;
    auto image = std::make_unique<Image>();
    DecodeBuffers buffers;
    if (setjmp(errorManager.escape) == 0) {
        jpeg_create_decompress(&decompressor);
        jpeg_stdio_src(&decompressor, file);
        if (decodeJpeg(decompressor, *image, buffers)) {
            reading.image = std::move(image);
        } else {
            addFailure(reading, fileName, "its colours have no RGB form");
        }
    } else {
        reading.endsProcess = true;
    }
    jpeg_destroy_decompress(&decompressor);
    std::fclose(file);
    return reading;
}

std::unique_ptr<Image> loadJpeg(const char* fileName) {
    PictureReading reading = readJpeg(fileName);
    printReaderLines(reading);
    if (reading.endsProcess) {
        std::exit(EXIT_FAILURE); // as libjpeg's standard error manager does
    }
    return std::move(reading.image);
}
