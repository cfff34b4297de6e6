/*
 * Compresses a raw pixel buffer into a JPEG file through libjpeg, one row at a time, with the
 * layout deciding both the bytes per pixel and the colour space.
 */
#include "tests/support/jpeg_writer.h"

#include <cstdio>
#include <jpeglib.h>

namespace {

constexpr int HIGHEST_QUALITY = 100;

J_COLOR_SPACE colourSpace(JpegLayout layout) {
    switch (layout) {
    case JpegLayout::Rgb:
        return JCS_RGB;
    case JpegLayout::Grey:
        return JCS_GRAYSCALE;
    case JpegLayout::Cmyk:
        return JCS_CMYK;
    case JpegLayout::TwoChannels:
        // With an unknown colour space libjpeg converts nothing and stores the two channels as
        // they come.
        return JCS_UNKNOWN;
    }
    return JCS_UNKNOWN;
}

} // namespace

int bytesPerPixel(JpegLayout layout) {
    switch (layout) {
    case JpegLayout::Rgb:
        return 3;
    case JpegLayout::Grey:
        return 1;
    case JpegLayout::Cmyk:
        return 4;
    case JpegLayout::TwoChannels:
        return 2;
    }
    return 0;
}

bool writeJpeg(const std::string& path, int width, int height, JpegLayout layout,
               const std::vector<unsigned char>& pixels) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, file);
    compressor.image_width = static_cast<JDIMENSION>(width);
    compressor.image_height = static_cast<JDIMENSION>(height);
    compressor.input_components = bytesPerPixel(layout);
    compressor.in_color_space = colourSpace(layout);
    // The defaults depend on `in_color_space`, so that is set first; they also reset the quality,
    // so that is set afterwards.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, HIGHEST_QUALITY, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    const std::size_t rowLength = static_cast<std::size_t>(width * bytesPerPixel(layout));
    // `jpeg_write_scanlines` advances `next_scanline`, which ends the loop. For RGB 4 pixels wide,
    // row 2 starts at byte 24 of `pixels`.
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row =
            const_cast<unsigned char*>(pixels.data()) + compressor.next_scanline * rowLength;
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    // Closing writes out what stdio still buffers, so a failure here means the file may be
    // incomplete.
    return std::fclose(file) == 0;
}
