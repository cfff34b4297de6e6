/*
 * Checks the smaller copies of a picture made for texturing, and the scaling that first brings its
 * sides to powers of two. Small pictures with hand-worked bytes go through buildMipmapLevels and
 * scaleLikeGlu, and the size functions are held against the same results. The last test reads a
 * JPEG through readJpegWithLevels and compares it with the two steps it joins, reading and
 * building levels, for a good file and for a missing one.
 */
#include "assets/jpeg_reader.h"
#include "assets/picture_levels.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// One picture and its smaller levels. Pixels are stored row by row with their channels side by
// side, and each level is made from the one before: the row 1, 2, 5, 6 gives 1 and 5, and these
// give 3, so levels is 1, 5, 3.
struct LevelsCase {
    const char* name;
    int width;
    int height;
    int bytesPerPixel;
    Bytes pixels;
    Bytes levels; // every level below the first, one after another
};

// Worked by hand: 2 x 2 blocks give their rounded mean, pairs on a side of 1
// their truncated mean.
const std::vector<LevelsCase> LEVELS_CASES = {
    {"2 x 2 rounds half up", 2, 2, 1, {1, 2, 3, 4}, {3}},
    {"2 x 2 rounds down below a half", 2, 2, 1, {1, 1, 1, 2}, {1}},
    {"a row truncates", 4, 1, 1, {1, 2, 5, 6}, {1, 5, 3}},
    {"a column truncates", 1, 2, 2, {9, 0, 10, 255}, {9, 127}},
    {"4 x 2 RGB",
     4,
     2,
     3,
     {0, 10, 20, 4, 10, 20, 8, 8, 8, 8, 8, 8, 0, 10, 20, 0, 10, 21, 9, 9, 9, 9, 9, 9},
     {1, 10, 20, 9, 9, 9, 5, 9, 14}},
    {"not powers of two: nothing", 6, 4, 1, Bytes(24, 7), {}},
    {"a side of 0: nothing", 0, 4, 1, {}, {}},
};

TEST(PictureLevels, BuildsEveryLevelAsTheBoxFilterDoes) {
    for (const LevelsCase& c : LEVELS_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildMipmapLevels(c.pixels.data(), c.width, c.height, c.bytesPerPixel), c.levels);
        // The size worked out from the sides alone must match what is built, down to 0 for the
        // shapes that get no levels.
        EXPECT_EQ(mipmapLevelsBytes(c.width, c.height, c.bytesPerPixel), c.levels.size());
    }
}

TEST(PictureLevels, LevelSizesGoDownToOnePixel) {
    EXPECT_EQ(mipmapLevelBytes(1024, 1024, 3, 0), 1024u * 1024u * 3u);
    EXPECT_EQ(mipmapLevelBytes(1024, 1024, 3, 1), 512u * 512u * 3u);
    // Each side halves until it reaches 1 and then stays there: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x
    // 1, so the short side never becomes 0.
    EXPECT_EQ(mipmapLevelBytes(8, 2, 4, 2), 2u * 1u * 4u);
    EXPECT_EQ(mipmapLevelBytes(8, 2, 4, 3), 1u * 1u * 4u);
    // 512^2 + 256^2 + ... + 1, three bytes each.
    EXPECT_EQ(mipmapLevelsBytes(1024, 1024, 3), (1024u * 1024u - 1u) / 3u * 3u);
}

TEST(PictureLevels, SidesFitToThePowerOfTwoGluChooses) {
    struct Fit {
        int side;
        int fitted;
    };
    // Down to the power of two below, or up once three quarters of the way.
    constexpr Fit FITS[] = {{0, 0},     {1, 1},     {2, 2},      {3, 4},      {5, 4},
                            {6, 8},     {7, 8},     {11, 8},     {12, 16},    {480, 512},
                            {640, 512}, {767, 512}, {768, 1024}, {1024, 1024}};
    // The pairs 5 and 6, 11 and 12, and 767 and 768 stand on either side of the switch. Exactly
    // three quarters already goes up: 768 of 1024 gives 1024, while 767 gives 512.
    for (const Fit& fit : FITS) {
        EXPECT_EQ(gluFittedSide(fit.side), fit.fitted) << fit.side;
    }
}

// In the row stretched to 4, the second new pixel spans 0.75 to 1.5 of the old row: a quarter of
// 30 and half of 60, 37.5 in all, divided by 0.75 gives 50.
TEST(PictureLevels, ScalingWeighsEachOldPixelByTheShareOfTheBoxItCovers) {
    Image row;
    row.bytesPerPixel = 1;
    row.width = 3;
    row.height = 1;
    row.pixels = {30, 60, 90};
    // Each new pixel covers one and a half old ones: (30 + 60 / 2) / 1.5 and
    // (60 / 2 + 90) / 1.5.
    EXPECT_EQ(scaleLikeGlu(row, 2, 1).pixels, (Bytes{40, 80}));
    // Stretched, each new pixel covers three quarters of an old pixel.
    EXPECT_EQ(scaleLikeGlu(row, 4, 1).pixels, (Bytes{30, 50, 70, 90}));
    Image square;
    square.bytesPerPixel = 2;
    square.width = 2;
    square.height = 2;
    // Two channels side by side, averaged apart: 1, 2, 3, 4 give 2.5, rounded to 3, and 10, 20,
    // 30, 41 give 25.25, rounded to 25.
    square.pixels = {1, 10, 2, 20, 3, 30, 4, 41};
    // Exactly halved: the rounded mean, as the levels are made.
    EXPECT_EQ(scaleLikeGlu(square, 1, 1).pixels, (Bytes{3, 25}));
}

TEST(PictureLevels, JpegReadWithLevelsKeepsTheReadersLinesAndFailures) {
    TempDirectory directory("zorblax-levels");
    constexpr int SIDE = 16;
    const std::string path = directory.file("grey.jpg");
    ASSERT_TRUE(writeJpeg(path, SIDE, SIDE, JpegLayout::Rgb, Bytes(SIDE * SIDE * 3, 90)));
    const PictureReading read = readJpegWithLevels(path.c_str());
    ASSERT_NE(read.image, nullptr);
    // Compared with levels built from the decoded pixels, not from the 90s written, since JPEG
    // need not give back the exact bytes.
    EXPECT_EQ(read.mipmapLevels, buildMipmapLevels(read.image->pixels.data(), SIDE, SIDE, 3));

    const std::string missing = directory.file("missing.jpg");
    const PictureReading failed = readJpegWithLevels(missing.c_str());
    const PictureReading plain = readJpeg(missing.c_str());
    EXPECT_EQ(failed.image, nullptr);
    EXPECT_TRUE(failed.mipmapLevels.empty());
    // The counts must agree before the loop, which indexes both lists by the plain reading's
    // length.
    ASSERT_EQ(failed.lines.size(), plain.lines.size());
    for (std::size_t i = 0; i < plain.lines.size(); ++i) {
        EXPECT_EQ(failed.lines[i].text, plain.lines[i].text);
        EXPECT_EQ(failed.lines[i].onStandardError, plain.lines[i].onStandardError);
    }
    EXPECT_EQ(failed.endsProcess, plain.endsProcess);
}

} // namespace
