#include "render/clear_area.h"

#include <vector>

// Row by row, each column's run of clear pixels ending in that row is a bar of a
// histogram; the largest rectangle under a histogram is found with a stack of
// bars of rising height.
PixelArea largestClearArea(const unsigned char* alpha, int width, int height) {
    PixelArea best;
    if (width <= 0 || height <= 0) {
        return best;
    }
    std::vector<int> run(static_cast<std::size_t>(width), 0);
    std::vector<int> rising;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const bool clear = alpha[static_cast<std::size_t>(row) * width + column] == 0;
            run[column] = clear ? run[column] + 1 : 0;
        }
        rising.clear();
        // One step past the last column, with height 0, empties the stack.
        for (int column = 0; column <= width; ++column) {
            const int barHeight = column < width ? run[column] : 0;
            while (!rising.empty() && run[rising.back()] >= barHeight) {
                const int tallest = run[rising.back()];
                rising.pop_back();
                const int left = rising.empty() ? 0 : rising.back() + 1;
                const int spanned = column - left;
                if (static_cast<long>(tallest) * spanned >
                    static_cast<long>(best.width) * best.height) {
                    best = {left, row - tallest + 1, spanned, tallest};
                }
            }
            rising.push_back(column);
        }
    }
    return best;
}
