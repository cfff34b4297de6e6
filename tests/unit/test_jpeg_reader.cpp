/*
 * Checks loadJpeg by writing small pictures into a temporary folder, loading them back and
 * comparing size and colours. halves makes the samples, writeJpeg encodes them in the case's
 * layout, and expectRowColour compares one loaded row within TOLERANCE. Failures come in two
 * kinds: a missing file or a picture with no RGB form prints its lines and gives null, while data
 * that is no JPEG ends the process with status 1.
 */
#include "assets/jpeg_reader.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int TOLERANCE = 12; // JPEG is lossy, even at full quality
constexpr int SIDE = 16;

// A picture whose top half is `top` and bottom half `bottom`, one sample per component.
Bytes halves(int width, int height, const Bytes& top, const Bytes& bottom) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The division rounds down, so an odd height gives the bottom the extra row: of 5
            // rows, 2 are top and 3 bottom.
            const Bytes& sample = y < height / 2 ? top : bottom;
            pixels.insert(pixels.end(), sample.begin(), sample.end());
        }
    }
    return pixels;
}

void expectRowColour(const Image& image, int row, const Bytes& rgb) {
    for (int x = 0; x < image.width; ++x) {
        for (int channel = 0; channel < Image::RGB_BYTES; ++channel) {
            // Rows follow each other without padding. In a picture 16 wide, row 15 starts at byte
            // 15 * 16 * 3 = 720.
            const int value = image.pixels[static_cast<std::size_t>(
                (row * image.width + x) * Image::RGB_BYTES + channel)];
            EXPECT_NEAR(value, rgb[static_cast<std::size_t>(channel)], TOLERANCE)
                << "row " << row << " column " << x << " channel " << channel;
        }
    }
}

// The samples have as many values as the layout has components: one for grey, three for RGB, four
// for CMYK. The expected colours always have three.
struct ColourCase {
    const char* name;
    JpegLayout layout;
    Bytes topSample;
    Bytes bottomSample;
    Bytes topRgb;
    Bytes bottomRgb;
};

// Adobe's CMYK convention, which libjpeg writes with its Adobe marker: 255 means no ink.
const std::vector<ColourCase> COLOUR_CASES = {
    {"RGB", JpegLayout::Rgb, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
    {"greyscale expands to RGB", JpegLayout::Grey, {200}, {30}, {200, 200, 200}, {30, 30, 30}},
    {"CMYK converts to RGB",
     JpegLayout::Cmyk,
     {255, 0, 0, 255},
     {255, 255, 255, 255},
     {255, 0, 0},
     {255, 255, 255}},
    {"CMYK black ink",
     JpegLayout::Cmyk,
     {255, 255, 255, 0},
     {255, 255, 255, 127},
     {0, 0, 0},
     {127, 127, 127}},
};

TEST(JpegReader, GivesRgbRowsTopRowFirst) {
    TempDirectory directory("zorblax-jpeg");
    for (const ColourCase& c : COLOUR_CASES) {
        SCOPED_TRACE(c.name);
        const std::string path = directory.file("picture.jpg");
        ASSERT_TRUE(
            writeJpeg(path, SIDE, SIDE, c.layout, halves(SIDE, SIDE, c.topSample, c.bottomSample)));
        const std::unique_ptr<Image> image = loadJpeg(path.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->bytesPerPixel, Image::RGB_BYTES);
        EXPECT_EQ(image->width, SIDE);
        EXPECT_EQ(image->height, SIDE);
        ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(SIDE * SIDE * Image::RGB_BYTES));
        // The first and last rows lie farthest from the colour edge between rows 7 and 8, where
        // lossy coding could blur the values. A picture loaded upside down would fail both checks.
        expectRowColour(*image, 0, c.topRgb);
        expectRowColour(*image, SIDE - 1, c.bottomRgb);
    }
}

TEST(JpegReader, KeepsWidthsThatAreNotMultiplesOfFour) {
    TempDirectory directory("zorblax-jpeg");
    // A row takes 7 * 3 = 21 bytes. Padded to a multiple of four it would take 24, and the picture
    // 120 bytes instead of the expected 105.
    constexpr int ODD_WIDTH = 7;
    constexpr int ODD_HEIGHT = 5;
    const std::string path = directory.file("odd.jpg");
    ASSERT_TRUE(writeJpeg(path, ODD_WIDTH, ODD_HEIGHT, JpegLayout::Rgb,
                          halves(ODD_WIDTH, ODD_HEIGHT, {90, 90, 90}, {90, 90, 90})));
    const std::unique_ptr<Image> image = loadJpeg(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, ODD_WIDTH);
    EXPECT_EQ(image->height, ODD_HEIGHT);
    EXPECT_EQ(image->pixels.size(),
              static_cast<std::size_t>(ODD_WIDTH * ODD_HEIGHT * Image::RGB_BYTES));
    expectRowColour(*image, ODD_HEIGHT - 1, {90, 90, 90});
}

TEST(JpegReader, MissingFilePrintsItsLine) {
    testing::internal::CaptureStdout();
    const std::unique_ptr<Image> image = loadJpeg("/nonexistent/zorblax/missing.jpg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load JPG File!\n/nonexistent/zorblax/missing.jpg: No such file or "
              "directory\n");
    EXPECT_EQ(image, nullptr);
}

TEST(JpegReader, PictureWithoutAnRgbFormIsRefused) {
    TempDirectory directory("zorblax-jpeg");
    const std::string path = directory.file("two_channels.jpg");
    // Two components fit neither grey, RGB nor CMYK, so the file is a valid JPEG that still has to
    // be refused.
    ASSERT_TRUE(writeJpeg(path, SIDE, SIDE, JpegLayout::TwoChannels,
                          halves(SIDE, SIDE, {10, 20}, {30, 40})));
    testing::internal::CaptureStdout();
    const std::unique_ptr<Image> image = loadJpeg(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Unable to load JPG File!\n" + path + ": its colours have no RGB form\n");
    EXPECT_EQ(image, nullptr);
}

TEST(JpegReaderDeathTest, CorruptDataEndsTheProcessWithStatusOne) {
    TempDirectory directory("zorblax-jpeg");
    const std::string path = directory.file("corrupt.jpg");
    std::ofstream(path, std::ios::binary) << "this is no picture";
    // EXPECT_EXIT matches this as a pattern against the child's stderr, not its stdout. The ^
    // requires the path to start a line.
    const std::string message = "^" + path + ": Not a JPEG file";
    EXPECT_EXIT(loadJpeg(path.c_str()), testing::ExitedWithCode(1), message);
}

} // namespace
