// A decoded picture as the readers hand it to the texture loader.
#pragma once

#include <vector>

// Pixel layouts as OpenGL numbers them (GL_RGB, GL_RGBA); the tile-font file
// stores these codes too.
constexpr int PIXEL_FORMAT_RGB = 0x1907;
constexpr int PIXEL_FORMAT_RGBA = 0x1908;

struct Image {
    static constexpr int RGB_BYTES = 3;  // R, G, B
    static constexpr int RGBA_BYTES = 4; // R, G, B, A

    int bytesPerPixel = 0; // RGB_BYTES or RGBA_BYTES
    int width = 0;
    int height = 0;
    // width * height * bytesPerPixel bytes, rows packed with no padding, in the
    // row order of the file (readers never flip).
    std::vector<unsigned char> pixels;
};
