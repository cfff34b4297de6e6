// Writes small JPEG files for the tests of the picture readers and textures.
#pragma once

#include <string>
#include <vector>

// The colour layouts the tests write; the reader must cope with each.
enum class JpegLayout { Rgb, Grey, Cmyk, TwoChannels };

// width x height pixels, rows top first, with the layout's number of bytes per
// pixel, at the highest quality. False if the file cannot be written.
bool writeJpeg(const std::string& path, int width, int height, JpegLayout layout,
               const std::vector<unsigned char>& pixels);

int bytesPerPixel(JpegLayout layout);
