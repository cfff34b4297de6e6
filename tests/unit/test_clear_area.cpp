// The largest fully transparent rectangle of a picture's alpha values.
#include "render/clear_area.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Rows must exist and be equally long: the width comes from row 0, and pixels are appended without
// padding.
struct Case {
    const char* what;
    // One string per stored row: '.' transparent (alpha 0), anything else not.
    std::vector<std::string> rows;
    PixelArea expected;
};

// Expected areas are x, y, width, height from the first stored row. In "wide beats tall" the left
// column is 1 x 4 = 4 pixels and the block at (2, 1) is 3 x 2 = 6, so the block wins. In the L,
// the 2 x 5 arm beats the 4 x 2 one, 10 to 8.
const Case CASES[] = {
    {"nothing transparent", {"###", "###"}, {0, 0, 0, 0}},
    {"everything transparent", {"...", "..."}, {0, 0, 3, 2}},
    {"one hole inside", {"#####", "#..##", "#..##", "#####"}, {1, 1, 2, 2}},
    {"the larger of two holes",
     {"#######", "#.#...#", "#.#...#", "###...#", "#######"},
     {3, 1, 3, 3}},
    {"wide beats tall of less area", {".####", ".#...", ".#...", ".####"}, {2, 1, 3, 2}},
    {"an L: its larger arm", {"....#", "....#", "..###", "..###", "..###"}, {0, 0, 2, 5}},
    {"touching the far corner", {"####", "##..", "##.."}, {2, 1, 2, 2}},
    {"a nearly clear alpha is not clear", {"..", ".\x01"}, {0, 0, 2, 1}},
};

TEST(ClearArea, LargestFullyTransparentRectangle) {
    for (const Case& c : CASES) {
        const int height = static_cast<int>(c.rows.size());
        const int width = static_cast<int>(c.rows[0].size());
        std::vector<unsigned char> alpha;
        for (const std::string& row : c.rows) {
            for (char pixel : row) {
                // The character's own code becomes the alpha, so '\x01' gives 1, the smallest
                // value that is not fully transparent.
                alpha.push_back(pixel == '.' ? 0 : static_cast<unsigned char>(pixel));
            }
        }
        const PixelArea area = largestClearArea(alpha.data(), width, height);
        EXPECT_EQ(area.x, c.expected.x) << c.what;
        EXPECT_EQ(area.y, c.expected.y) << c.what;
        EXPECT_EQ(area.width, c.expected.width) << c.what;
        EXPECT_EQ(area.height, c.expected.height) << c.what;
    }
}

// The position is left open when there are no pixels; what counts is that width times height is 0,
// a negative width included.
TEST(ClearArea, NoPixelsGiveNoArea) {
    const unsigned char none[1] = {0};
    for (const auto& [width, height] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 2}}) {
        const PixelArea area = largestClearArea(none, width, height);
        EXPECT_EQ(area.width * area.height, 0) << width << " x " << height;
    }
}

} // namespace
