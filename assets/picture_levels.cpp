/*
 * Scales pictures to power-of-two sides and builds their mipmap levels, with the arithmetic of
 * GLU. A JPEG gets its levels at its own size, while a TGA is first scaled to the sides
 * gluFittedSide picks. Each level is made from the one above it, and all lie one after another in
 * a single buffer that leaves out the full-size picture. The functions share no state, so pictures
 * can be prepared on several threads at once.
 */
#include "assets/picture_levels.h"

#include "assets/jpeg_reader.h"
#include "assets/tga_reader.h"

#include <algorithm>
#include <cmath>

namespace {

// One mipmap level from the one above, as GLU's box filter makes it: the rounded
// mean of each 2 x 2 block, or the truncated mean of each pair once one side is 1.
void halveLevel(const unsigned char* from, unsigned char* to, int width, int height,
                int bytesPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    if (width == 1 || height == 1) {
        // The distance from a pixel to its partner: the next row in a one-pixel-wide picture, the
        // next pixel in a one-pixel-high one.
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
    // Integer halving would drop an odd last row or column; callers pass only even sides here.
    for (int y = 0; y < height / 2; ++y) {
        const unsigned char* top = from + 2 * static_cast<std::size_t>(y) * rowBytes;
        const unsigned char* bottom = top + rowBytes;
        for (int x = 0; x < width / 2; ++x) {
            // Adding 2 before the division rounds to nearest: 1, 2, 2, 2 give 9 / 4 = 2, where 7 /
            // 4 would give 1.
            for (std::size_t k = 0; k < pixel; ++k) {
                *to++ = static_cast<unsigned char>(
                    (top[k] + top[k + pixel] + bottom[k] + bottom[k + pixel] + 2) / 4);
            }
            top += 2 * pixel;
            bottom += 2 * pixel;
        }
    }
}

// One side of the box a new pixel covers, in old pixels: it starts
// `lowFraction` into old pixel `low` and ends `highFraction` into old pixel
// `high` (which may be one past the last, with a fraction of 0).
struct BoxSide {
    int low = 0;
    float lowFraction = 0.0f;
    int high = 0;
    float highFraction = 0.0f;
};

// The boxes along one side, stepped as GLU steps them.
std::vector<BoxSide> boxSides(int sizeIn, int sizeOut) {
    // For 5 old pixels and 4 new ones the step is 1.25, and the boxes run 0 to 1.25, 1.25 to 2.5,
    // 2.5 to 3.75 and 3.75 to 5. When enlarging, stepWhole is 0 and a box can lie inside one old
    // pixel, with low equal to high.
    const float step = static_cast<float>(sizeIn) / static_cast<float>(sizeOut);
    const int stepWhole = static_cast<int>(std::floor(step));
    const float stepFraction = step - static_cast<float>(stepWhole);
    std::vector<BoxSide> sides(static_cast<std::size_t>(sizeOut));
    BoxSide box{0, 0.0f, stepWhole, stepFraction};
    for (BoxSide& side : sides) {
        side = box;
        // Each box starts exactly where the one before ended, so no part of the picture is skipped
        // or counted twice.
        box.low = box.high;
        box.lowFraction = box.highFraction;
        box.high += stepWhole;
        box.highFraction += stepFraction;
        // One carry is enough, as both parts of the sum are at most 1 and the step's is below 1. A
        // fraction of exactly 1 stays: the box then covers all of pixel `high`, and the next one
        // takes nothing from it.
        if (box.highFraction > 1.0f) {
            box.highFraction -= 1.0f;
            ++box.high;
        }
    }
    return sides;
}

} // namespace

bool isPowerOfTwo(int n) {
    // n & (n - 1) clears the lowest set bit, which leaves 0 only if there was just one: 8 & 7 is
    // 0, 6 & 5 is 4.
    return n > 0 && (n & (n - 1)) == 0;
}

std::size_t mipmapLevelBytes(int width, int height, int bytesPerPixel, int level) {
    // The shorter side reaches 1 first and stays there while the longer one goes on halving.
    return static_cast<std::size_t>(std::max(width >> level, 1)) *
           static_cast<std::size_t>(std::max(height >> level, 1)) *
           static_cast<std::size_t>(bytesPerPixel);
}

std::size_t mipmapLevelsBytes(int width, int height, int bytesPerPixel) {
    std::size_t total = 0;
    if (isPowerOfTwo(width) && isPowerOfTwo(height)) {
        // Level 0 is not counted. A 4 x 2 RGB picture has levels of 2 x 1 and 1 x 1, so 6 + 3 = 9
        // bytes; a 1 x 1 picture has none.
        for (int level = 1; (width >> (level - 1)) > 1 || (height >> (level - 1)) > 1; ++level) {
            total += mipmapLevelBytes(width, height, bytesPerPixel, level);
        }
    }
    return total;
}

std::vector<unsigned char> buildMipmapLevels(const unsigned char* pixels, int width, int height,
                                             int bytesPerPixel) {
    std::vector<unsigned char> levels(mipmapLevelsBytes(width, height, bytesPerPixel));
    // Also taken when a side is not a power of two, so the loop below halves without remainder
    // until both sides are 1.
    if (levels.empty()) {
        return levels;
    }
    const unsigned char* above = pixels;
    unsigned char* next = levels.data();
    while (width > 1 || height > 1) {
        // width and height must still be those of `above` here. Once halved they measure the level
        // just written, which is how far `next` has to move.
        halveLevel(above, next, width, height, bytesPerPixel);
        above = next;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        next += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
    }
    return levels;
}

// Picks a nearby power of two from the two leading binary digits: 11 goes up, 10 goes down. 480
// shrinks to a rest of 3 with power 128 and gives 512; 640 passes 5 and 2 on its way to 1 and
// gives 512 as well.
int gluFittedSide(int size) {
    // Without this, 0 would be halved for ever and never reach 1.
    if (size <= 0) {
        return 0;
    }
    int power = 1;
    for (int rest = size; rest != 1; rest >>= 1) {
        if (rest == 3) {
            return power * 4;
        }
        power *= 2;
    }
    return power;
}

Image scaleLikeGlu(const Image& image, int width, int height) {
    const int channels = image.bytesPerPixel;
    Image scaled;
    scaled.bytesPerPixel = channels;
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                         static_cast<std::size_t>(channels));
    // An exact halving of both sides goes through the integer filter, which rounds, while the
    // general path below truncates; the two can differ by one.
    if (image.width == 2 * width && image.height == 2 * height) {
        halveLevel(image.pixels.data(), scaled.pixels.data(), image.width, image.height, channels);
        return scaled;
    }
    // How many old pixels one new pixel covers. The weights in a box add up to this, so dividing
    // by it gives the mean: 640 x 480 to 512 x 512 gives 1.25 * 0.9375, about 1.17.
    const float area = (static_cast<float>(image.width) / static_cast<float>(width)) *
                       (static_cast<float>(image.height) / static_cast<float>(height));
    const std::vector<BoxSide> columns = boxSides(image.width, width);
    const std::vector<BoxSide> rows = boxSides(image.height, height);
    // A box may end exactly on the far edge, where it takes nothing from the
    // pixel past it: that pixel is read from inside the picture, times 0.
    const auto value = [&image, channels](int x, int y, int k) {
        x = std::min(x, image.width - 1);
        y = std::min(y, image.height - 1);
        return static_cast<float>(
            image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                          static_cast<std::size_t>(x)) *
                             static_cast<std::size_t>(channels) +
                         static_cast<std::size_t>(k)]);
    };
    unsigned char* out = scaled.pixels.data();
    for (const BoxSide& row : rows) {
        for (const BoxSide& column : columns) {
            for (int k = 0; k < channels; ++k) {
                float total = 0.0f;
                // The part of the first old column, and below it of the first row, that lies
                // inside the box. A box from 1.25 to 2.5 takes 0.75 of pixel 1 and 0.5 of pixel 2.
                const float left = 1.0f - column.lowFraction;
                const float top = 1.0f - row.lowFraction;
                // The box crosses a pixel border both ways: corners weigh the product of two
                // fractions, edges one fraction.
                if (row.high > row.low && column.high > column.low) {
                    // The top row, the bottom row, then the left and right columns.
                    total += value(column.low, row.low, k) * (top * left);
                    for (int x = column.low + 1; x < column.high; ++x) {
                        total += value(x, row.low, k) * top;
                    }
                    total += value(column.high, row.low, k) * (top * column.highFraction);
                    total += value(column.low, row.high, k) * (row.highFraction * left);
                    for (int x = column.low + 1; x < column.high; ++x) {
                        total += value(x, row.high, k) * row.highFraction;
                    }
                    total +=
                        value(column.high, row.high, k) * (row.highFraction * column.highFraction);
                    for (int y = row.low + 1; y < row.high; ++y) {
                        total += value(column.low, y, k) * left +
                                 value(column.high, y, k) * column.highFraction;
                    }
                } else if (row.high > row.low) {
                    // One column of old pixels, partly covered.
                    const float across = column.highFraction - column.lowFraction;
                    total += value(column.low, row.low, k) * (top * across);
                    for (int y = row.low + 1; y < row.high; ++y) {
                        total += value(column.low, y, k) * across;
                    }
                    total += value(column.low, row.high, k) * (across * row.highFraction);
                } else if (column.high > column.low) {
                    // One row of old pixels, partly covered.
                    const float down = row.highFraction - row.lowFraction;
                    total += value(column.low, row.low, k) * (left * down);
                    for (int x = column.low + 1; x < column.high; ++x) {
                        total += value(x, row.low, k) * down;
                    }
                    total += value(column.high, row.low, k) * (down * column.highFraction);
                } else {
                    // The whole box lies inside one old pixel, which happens only when both sides
                    // grow.
                    total += value(column.low, row.low, k) *
                             ((row.highFraction - row.lowFraction) *
                              (column.highFraction - column.lowFraction));
                }
                // The wholly covered pixels inside.
                for (int y = row.low + 1; y < row.high; ++y) {
                    // Empty unless the box spans at least three old pixels both ways, so it adds
                    // nothing in the one-row and one-column cases above.
                    for (int x = column.low + 1; x < column.high; ++x) {
                        total += value(x, y, k);
                    }
                }
                *out++ = static_cast<unsigned char>(static_cast<int>(total / area));
            }
        }
    }
    return scaled;
}

PictureReading readJpegWithLevels(const char* fileName) {
    PictureReading reading = readJpeg(fileName);
    // A failed reading passes through with its lines and no levels. A JPEG is not scaled, so one
    // whose sides are not powers of two also comes back without levels.
    if (reading.image != nullptr) {
        const Image& image = *reading.image;
        reading.mipmapLevels =
            buildMipmapLevels(image.pixels.data(), image.width, image.height, image.bytesPerPixel);
    }
    return reading;
}

PictureReading readTgaScaledWithLevels(const char* fileName) {
    PictureReading reading = readTga(fileName);
    if (reading.image == nullptr) {
        return reading;
    }
    const int width = gluFittedSide(reading.image->width);
    const int height = gluFittedSide(reading.image->height);
    if (width != reading.image->width || height != reading.image->height) {
        // The scaled copy is complete before the assignment frees the picture it was made from.
        reading.image = std::make_unique<Image>(scaleLikeGlu(*reading.image, width, height));
    }
    // Bound only now, since a reference taken before the scaling would point to the freed picture.
    const Image& image = *reading.image;
    reading.mipmapLevels =
        buildMipmapLevels(image.pixels.data(), image.width, image.height, image.bytesPerPixel);
    return reading;
}
