// A decoded picture as the readers hand it to the texture loader.
#pragma once

#include <vector>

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
