// A decoded picture as the readers hand it to the texture loader.
#pragma once

#include <vector>

struct Image {
    int bytesPerPixel = 0; // 3 (R, G, B) or 4 (R, G, B, A)
    int width = 0;
    int height = 0;
    // width * height * bytesPerPixel bytes, rows packed with no padding, in the
    // row order of the file (readers never flip).
    std::vector<unsigned char> pixels;
};
