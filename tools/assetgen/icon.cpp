/*
 * Paints a square icon: a rounded tile with a soft shadow, a small grid of coloured blocks, a
 * sheen and a rim, layered in that order on one Canvas. All positions derive from ICON_SIZE, the
 * inset and the block size.
 */
#include "assets.h"
#include "decor.h"

namespace assetgen {

namespace {

constexpr float SIZE = static_cast<float>(ICON_SIZE);
// Leaves a border in which the shadow, 2 pixels lower and blurred, can show.
constexpr float TILE_INSET = 4.0f;
constexpr float TILE_RADIUS = 24.0f;
constexpr int GRID_CELLS = 5;
constexpr float BLOCK = 19.0f;
// Centres the grid, which is 5 * 19 = 95 wide; a size of 128 would give 16.5.
constexpr float GRID_ORIGIN = (SIZE - GRID_CELLS * BLOCK) * 0.5f;

} // namespace

Canvas paintIcon() {
    Canvas icon(ICON_SIZE, ICON_SIZE);
    const float lo = TILE_INSET;
    const float hi = SIZE - TILE_INSET;
    const Shape tile = roundedRectShape(lo, lo, hi, hi, TILE_RADIUS);
    const Mask shadow =
        shapeMask(roundedRectShape(lo, lo + 2.0f, hi, hi + 2.0f, TILE_RADIUS), ICON_SIZE, ICON_SIZE)
            .blurred(2);
    icon.drawMask(shadow, 0, 0, solidPaint(hexColor(0x000000, 0.5f)));
    icon.fillShape(tile, linearGradient(0, lo, 0, hi,
                                        {{0.0f, hexColor(0x2c3a78)}, {1.0f, hexColor(0x0a0d26)}}));
    icon.fillShape(tile, radialGradient(SIZE * 0.5f, SIZE * 0.45f, SIZE * 0.6f,
                                        {{0.0f, hexColor(0x4a70e0, 0.35f)},
                                         {1.0f, hexColor(0x4a70e0, 0.0f)}}));

    // A T brick about to drop into the gap that completes the two bottom rows.
    struct Cell {
        int column;
        int row;
        uint32_t colour;
    };
    // Rows count downwards. Dropped by three rows, the T fills columns 1 to 3 of row 3 and column
    // 2 of row 4, exactly the cells left open.
    const Cell cells[] = {{1, 0, 0xe03030}, {2, 0, 0xe03030}, {3, 0, 0xe03030}, {2, 1, 0xe03030},
                          {0, 3, 0x2a70e8}, {4, 3, 0xf0b020}, {0, 4, 0x2a70e8}, {1, 4, 0x2a70e8},
                          {3, 4, 0x30c050}, {4, 4, 0xf0b020}};
    for (const Cell& c : cells) {
        drawBlock(icon, GRID_ORIGIN + c.column * BLOCK, GRID_ORIGIN + c.row * BLOCK, BLOCK,
                  hexColor(c.colour));
    }
    // Glassy sheen over the top half and a crisp rim.
    icon.fillShape(
        subtractShape(tile, circleShape(SIZE * 0.5f, SIZE * 1.6f, SIZE * 1.1f)),
        linearGradient(0, lo, 0, SIZE * 0.5f,
                       {{0.0f, hexColor(0xffffff, 0.22f)}, {1.0f, hexColor(0xffffff, 0.0f)}}));
    icon.fillShape(
        strokeShape(tile, 1.5f),
        linearGradient(0, lo, 0, hi, {{0.0f, hexColor(0xa8c0ff)}, {1.0f, hexColor(0x202a50)}}));
    return icon;
}

} // namespace assetgen
