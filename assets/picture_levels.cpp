#include "assets/picture_levels.h"

#include "assets/jpeg_reader.h"

#include <algorithm>

namespace {

// One mipmap level from the one above, as GLU's box filter makes it: the rounded
// mean of each 2 x 2 block, or the truncated mean of each pair once one side is 1.
void halveLevel(const unsigned char* from, unsigned char* to, int width, int height,
                int bytesPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    if (width == 1 || height == 1) {
        const std::size_t step = width == 1 ? rowBytes : static_cast<std::size_t>(bytesPerPixel);
        const int pairs = (width == 1 ? height : width) / 2;
        for (int p = 0; p < pairs; ++p) {
            const unsigned char* a = from + 2 * static_cast<std::size_t>(p) * step;
            for (int k = 0; k < bytesPerPixel; ++k) {
                *to++ = static_cast<unsigned char>((a[k] + a[k + step]) / 2);
            }
        }
        return;
    }
    const std::size_t pixel = static_cast<std::size_t>(bytesPerPixel);
    for (int y = 0; y < height / 2; ++y) {
        const unsigned char* top = from + 2 * static_cast<std::size_t>(y) * rowBytes;
        const unsigned char* bottom = top + rowBytes;
        for (int x = 0; x < width / 2; ++x) {
            for (std::size_t k = 0; k < pixel; ++k) {
                *to++ = static_cast<unsigned char>(
                    (top[k] + top[k + pixel] + bottom[k] + bottom[k + pixel] + 2) / 4);
            }
            top += 2 * pixel;
            bottom += 2 * pixel;
        }
    }
}

} // namespace

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

std::size_t mipmapLevelBytes(int width, int height, int bytesPerPixel, int level) {
    return static_cast<std::size_t>(std::max(width >> level, 1)) *
           static_cast<std::size_t>(std::max(height >> level, 1)) *
           static_cast<std::size_t>(bytesPerPixel);
}

std::size_t mipmapLevelsBytes(int width, int height, int bytesPerPixel) {
    std::size_t total = 0;
    if (isPowerOfTwo(width) && isPowerOfTwo(height)) {
        for (int level = 1; (width >> (level - 1)) > 1 || (height >> (level - 1)) > 1; ++level) {
            total += mipmapLevelBytes(width, height, bytesPerPixel, level);
        }
    }
    return total;
}

std::vector<unsigned char> buildMipmapLevels(const unsigned char* pixels, int width, int height,
                                             int bytesPerPixel) {
    std::vector<unsigned char> levels(mipmapLevelsBytes(width, height, bytesPerPixel));
    if (levels.empty()) {
        return levels;
    }
    const unsigned char* above = pixels;
    unsigned char* next = levels.data();
    while (width > 1 || height > 1) {
        halveLevel(above, next, width, height, bytesPerPixel);
        above = next;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        next += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
    }
    return levels;
}

PictureReading readJpegWithLevels(const char* fileName) {
    PictureReading reading = readJpeg(fileName);
    if (reading.image != nullptr) {
        const Image& image = *reading.image;
        reading.mipmapLevels =
            buildMipmapLevels(image.pixels.data(), image.width, image.height, image.bytesPerPixel);
    }
    return reading;
}
