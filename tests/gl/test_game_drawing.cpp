// What a game's frame shows, read back from the test window.
#include "assets/tga_reader.h"
#include "game/board.h"
#include "game/brick.h"
#include "game/game.h"
#include "platform/platform.h"
#include "render/game_scene.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/game_test_support.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Draws single frames through a BoardView, or steps a whole Game, and checks the result from
// pixels read back from the window, from shared drawing state such as displayStyle and the two
// spin angles, and from OpenGL's own state. The fixture prepares the drawing, sets the fake clock
// and builds a field with walls, which tests draw as it is, copy and change, or replace with an
// empty one. Each drawing moves the spin angles on, so tests that depend on an angle set it first.
// Expected screen places come from projecting cell or cube positions to window pixels, and colours
// are compared with tolerances because light, spin and texture resampling shift them.
constexpr int CELL_COUNT = GAME_ROWS * GAME_COLUMNS;
// Lies below the valid kinds 0 to 6; the last test tries 7, the first value above them.
constexpr int NO_PREVIEW = -1;

using Grid = std::array<int, CELL_COUNT>;

class GameDrawingTest : public ::testing::Test {
  protected:
    // Walls go down the left and right columns and along the bottom row, while the top stays open.
    // The bottom corners are written twice with the same value, so the order of the two loops does
    // not matter.
    void SetUp() override {
        prepareGameDrawing();
        fakePlatform::setTime(50000);
        view = std::make_unique<BoardView>();
        walls.fill(CELL_EMPTY);
        for (int row = 0; row < GAME_ROWS; ++row) {
            walls[row * GAME_COLUMNS] = CELL_WALL;
            walls[row * GAME_COLUMNS + GAME_COLUMNS - 1] = CELL_WALL;
        }
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            walls[(GAME_ROWS - 1) * GAME_COLUMNS + column] = CELL_WALL;
        }
    }

    // Swaps no buffers itself, so it relies on drawFrame having brought the finished frame to the
    // front. Every call also advances the board and preview spin by one frame.
    Screenshot drawAndRead(const Grid& grid, int nextKind, int score = 0) {
        view->drawFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, score, nextKind);
        return readFrontBuffer();
    }

    // Must describe the same layout that SetUp writes into walls, because the empty-field test
    // sorts cells by it.
    static bool isWall(int row, int column) {
        return column == 0 || column == GAME_COLUMNS - 1 || row == GAME_ROWS - 1;
    }

    std::unique_ptr<BoardView> view;
    Grid walls{};
};

TEST_F(GameDrawingTest, EmptyFieldShowsItsFiftyTwoWallCubes) {
    const Screenshot shot = drawAndRead(walls, NO_PREVIEW);
    int litWalls = 0;
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            const bool lit = isLit(shot, cellCentre(row, column));
            if (isWall(row, column)) {
                // Dark walls are only left out of the count, so a missing cube shows up as a total
                // below 52, whereas an empty cell that is lit is reported by its own row and
                // column.
                litWalls += lit ? 1 : 0;
            } else {
                EXPECT_FALSE(lit) << "empty cell " << row << "," << column;
            }
        }
    }
    EXPECT_EQ(litWalls, 52);
}

TEST_F(GameDrawingTest, EveryNonEmptyCodeIsDrawnAlike) {
    Grid grid = walls;
    for (int code = CELL_SETTLED_A; code <= CELL_FALLING_C; ++code) {
        // The code doubles as the column, so every code gets its own cell in row 10 and the codes
        // have to fit between the side walls. Column 1 then serves as the reference colour.
        grid[10 * GAME_COLUMNS + code] = code;
    }
    const Screenshot shot = drawAndRead(grid, NO_PREVIEW);
    const Rgb first = shot.average(cellCentre(10, 1).x, cellCentre(10, 1).y, 2);
    for (int code = CELL_SETTLED_A; code <= CELL_FALLING_C; ++code) {
        const Rgb colour = shot.average(cellCentre(10, code).x, cellCentre(10, code).y, 2);
        EXPECT_TRUE(isLit(shot, cellCentre(10, code))) << code;
        // Same texture, material and spin: only the light's angle differs a little.
        EXPECT_NEAR(colour.r, first.r, 40) << code;
        EXPECT_NEAR(colour.g, first.g, 40) << code;
        EXPECT_NEAR(colour.b, first.b, 40) << code;
    }
}

TEST_F(GameDrawingTest, OverlayPictureIsUprightOpaqueAroundAndClearOverTheBoard) {
    const std::unique_ptr<Image> hud = loadTga("hud.tga");
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->bytesPerPixel, Image::RGBA_BYTES);
    ASSERT_EQ(hud->width, GL_TEST_WINDOW_WIDTH);
    ASSERT_EQ(hud->height, GL_TEST_WINDOW_HEIGHT);
    const Screenshot shot = drawAndRead(walls, NO_PREVIEW);
    // Rows are stored bottom first: screen row y is picture row height-1-y when
    // the picture shows upright.
    auto hudPixel = [&](int x, int pictureRow) {
        const std::size_t at =
            static_cast<std::size_t>((pictureRow * hud->width + x) * Image::RGBA_BYTES);
        return std::array<int, 4>{hud->pixels[at], hud->pixels[at + 1], hud->pixels[at + 2],
                                  hud->pixels[at + 3]};
    };
    // The texture is resampled to powers of two, so compare on average over the
    // opaque picture, against the same picture upside down.
    long uprightDifference = 0;
    long flippedDifference = 0;
    int compared = 0;
    // Steps of 7 both ways sample about one pixel in 49, and the margin of 2 keeps off the
    // window's edges.
    for (int y = 2; y < GL_TEST_WINDOW_HEIGHT - 2; y += 7) {
        for (int x = 2; x < GL_TEST_WINDOW_WIDTH - 2; x += 7) {
            const auto upright = hudPixel(x, hud->height - 1 - y);
            const auto flipped = hudPixel(x, y);
            // Both candidate pixels must be opaque, so that the two sums cover the same set of
            // samples and can be compared directly.
            if (upright[3] < 255 || flipped[3] < 255) {
                continue;
            }
            const Rgb seen = shot.pixel(x, y);
            uprightDifference += std::abs(seen.r - upright[0]) + std::abs(seen.g - upright[1]) +
                                 std::abs(seen.b - upright[2]);
            flippedDifference += std::abs(seen.r - flipped[0]) + std::abs(seen.g - flipped[1]) +
                                 std::abs(seen.b - flipped[2]);
            ++compared;
        }
    }
    // Has to stop the test here, since the next check divides by this count.
    ASSERT_GT(compared, 500) << "most of the frame around the board is opaque picture";
    // Each sample adds up three channels, so 30 allows about 10 per channel.
    EXPECT_LT(uprightDifference / compared, 30) << "the screen shows the picture";
    EXPECT_GT(flippedDifference, 2 * uprightDifference) << "and shows it upright";
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            const ScreenPoint p = cellCentre(row, column);
            // Looks at the picture's alpha rather than at the screen: any other value at a cell's
            // centre would let the overlay tint or hide the cube there.
            EXPECT_EQ(hudPixel(p.x, hud->height - 1 - p.y)[3], 0)
                << "the board shows through at " << row << "," << column;
        }
    }
}

TEST_F(GameDrawingTest, ScoreIsDrawnAtItsPlace) {
    const Screenshot blank = drawAndRead(walls, NO_PREVIEW, 0);
    const Screenshot scored = drawAndRead(walls, NO_PREVIEW, 888888);
    // The score's digits sit right of (50, 118), 11 apart and 20 high.
    int changed = 0;
    // The region is 54 by 20 pixels, 1080 in all, of which more than 100 must change by over 60
    // summed across the three channels.
    for (int y = 118; y < 138; ++y) {
        for (int x = 62; x < 116; ++x) {
            const Rgb a = blank.pixel(x, y);
            const Rgb b = scored.pixel(x, y);
            changed +=
                (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 100);
}

// The game polls the style key on each of its frames and tells its view.
TEST_F(GameDrawingTest, ReturnCyclesTheStyleAtMostEvery133Milliseconds) {
    Game game;
    lastFallTime = fakePlatform::now();
    fakePlatform::setKeyDown(VK_RETURN, true);
    const std::uint32_t start = fakePlatform::now();
    const struct {
        std::uint32_t at;
        // The wait counts from the last change: 132 is too early, 133 changes the style, 200 is
        // only 67 later, and 266 changes it again. At 399 style 3 wraps round to 0, so there are
        // four styles.
        int style;
    } frames[] = {{0, 1}, {132, 1}, {133, 2}, {200, 2}, {266, 3}, {399, 0}, {532, 1}};
    for (const auto& frame : frames) {
        fakePlatform::setTime(start + frame.at);
        ASSERT_TRUE(game.step());
        EXPECT_EQ(displayStyle, frame.style) << "at " << frame.at << " ms";
    }
    fakePlatform::setKeyDown(VK_RETURN, false);
    fakePlatform::advance(1000);
    ASSERT_TRUE(game.step());
    EXPECT_EQ(displayStyle, 1) << "only a held Return changes the style";
    // With Return held and far more than 133 ms gone by, a key poll inside drawFrame would move
    // the style to 2.
    fakePlatform::setKeyDown(VK_RETURN, true);
    fakePlatform::advance(1000);
    drawAndRead(walls, NO_PREVIEW);
    EXPECT_EQ(displayStyle, 1) << "drawing a frame reads no key";
}

TEST_F(GameDrawingTest, ChromeStylesLookDifferentFromBlockStyles) {
    displayStyle = 0;
    const Screenshot block = drawAndRead(walls, NO_PREVIEW);
    // Undoes the advance made by the first drawing, so that it does not add to the difference
    // between the styles.
    boardAngle = 0.0f;
    displayStyle = 3; // chrome, same spin axis
    const Screenshot chrome = drawAndRead(walls, NO_PREVIEW);
    int differing = 0;
    for (int row = 0; row < GAME_ROWS; ++row) {
        // Column 0 is wall in every row, so each sample lands on a cube.
        const ScreenPoint p = cellCentre(row, 0);
        const Rgb a = block.average(p.x, p.y, 2);
        const Rgb b = chrome.average(p.x, p.y, 2);
        differing += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 45) ? 1 : 0;
    }
    EXPECT_GT(differing, GAME_ROWS / 2);
}

TEST_F(GameDrawingTest, StyleSurvivesIntoTheNextGame) {
    displayStyle = 2;
    // Built after the style is set, so both the constructor and the first step have to leave it
    // alone.
    Game game;
    lastFallTime = fakePlatform::now();
    ASSERT_TRUE(game.step());
    EXPECT_EQ(displayStyle, 2);
}

TEST_F(GameDrawingTest, SpinsAdvancePerDrawnFrame) {
    boardAngle = 0.0f;
    previewAngle = 0.0f;
    for (int i = 0; i < 10; ++i) {
        drawAndRead(walls, BRICK_T);
    }
    // Ten frames at 0.1 each for the board and 0.3 each for the preview; the tolerance absorbs the
    // rounding of repeated float additions.
    EXPECT_NEAR(boardAngle, 1.0f, 1e-4);
    EXPECT_NEAR(previewAngle, 3.0f, 1e-4);
    drawAndRead(walls, NO_PREVIEW);
    EXPECT_NEAR(previewAngle, 3.3f, 1e-4) << "the preview spins even when it shows nothing";
}

TEST_F(GameDrawingTest, FrameLeavesTheStateTheNextDrawingExpects) {
    GLdouble projectionBefore[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);
    // A real kind is needed here, because the blending expected below is what drawing a preview
    // leaves behind.
    drawAndRead(walls, BRICK_L);
    GLdouble projectionAfter[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionAfter);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(projectionAfter[i], projectionBefore[i]);
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "left on by the preview";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // glClear obeys the depth mask, so with writes left off the next frame's clear would keep the
    // old depths.
    EXPECT_EQ(depthWrites, GL_TRUE);
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[3], 0.4f);
    GLint stackDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &stackDepth);
    // The projection stack starts at depth 1, so any other value means a push without its pop.
    EXPECT_EQ(stackDepth, 1);
}

// An offset from its kind's base position in scene units, not in pixels.
struct PreviewCube {
    double x;
    double y;
};

// Adds each cube's offset to the kind's base and projects the sum. The first cube of kind 0 is at
// -0.45 + 2.6 = 2.15 across and 1.95 - 1.0 = 0.95 up. The kind indexes both tables unchecked, so
// it must be 0 to 6.
std::vector<ScreenPoint> previewCells(int kind) {
    static const double base[BRICK_KIND_COUNT][2] = {{-0.45, 1.95}, {-0.45, 1.9},  {-0.45, 2.0},
                                                     {-0.45, 1.9},  {-0.55, 1.75}, {-0.35, 1.8},
                                                     {-0.35, 1.8}};
    static const PreviewCube cubes[BRICK_KIND_COUNT][BRICK_CELL_COUNT] = {
        {{2.6, -1.0}, {2.6, -1.2}, {2.8, -1.2}, {2.8, -1.4}},
        {{2.4, -1.2}, {2.6, -1.2}, {2.8, -1.2}, {3.0, -1.2}},
        {{2.6, -1.2}, {2.8, -1.2}, {2.6, -1.4}, {2.8, -1.4}},
        {{2.8, -1.0}, {2.8, -1.2}, {2.6, -1.2}, {2.6, -1.4}},
        {{2.8, -1.0}, {2.8, -1.2}, {2.6, -1.2}, {3.0, -1.2}},
        {{2.8, -1.0}, {2.4, -1.2}, {2.6, -1.2}, {2.8, -1.2}},
        {{2.4, -1.0}, {2.4, -1.2}, {2.6, -1.2}, {2.8, -1.2}}};
    std::vector<ScreenPoint> points;
    for (const PreviewCube& cube : cubes[kind]) {
        points.push_back(
            projectToWindow(base[kind][0] + cube.x, base[kind][1] + cube.y, BOARD_ORIGIN_Z));
    }
    return points;
}

TEST_F(GameDrawingTest, EachKindsPreviewAppearsAtItsPlace) {
    Grid empty{};
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        // Starts every kind from the same angle, as the spin would otherwise build up from one
        // drawing to the next.
        previewAngle = 0.0f;
        const Screenshot shot = drawAndRead(empty, kind);
        const std::vector<ScreenPoint> mine = previewCells(kind);
        for (const ScreenPoint& p : mine) {
            EXPECT_TRUE(isLit(shot, p, 30)) << "kind " << kind << " at " << p.x << "," << p.y;
        }
        // Places where some other kind has a cube but this one has none stay dark.
        for (int other = 0; other < BRICK_KIND_COUNT; ++other) {
            for (const ScreenPoint& p : previewCells(other)) {
                bool covered = false;
                for (const ScreenPoint& q : mine) {
                    // Bases differ slightly between kinds, so cubes can nearly coincide: kind 0
                    // has one at (2.35, 0.75) and kind 1 one at (2.35, 0.70). Such a place is
                    // rightly lit and must not be expected dark, hence the margin of 12 pixels on
                    // both axes.
                    covered = covered || (std::abs(p.x - q.x) < 12 && std::abs(p.y - q.y) < 12);
                }
                if (!covered) {
                    EXPECT_FALSE(isLit(shot, p, 30))
                        << "kind " << kind << " has no cube at " << p.x << "," << p.y;
                }
            }
        }
    }
    const Screenshot none = drawAndRead(empty, 7);
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        for (const ScreenPoint& p : previewCells(kind)) {
            EXPECT_FALSE(isLit(none, p, 30)) << "a kind outside 0 to 6 shows no preview";
        }
    }
}

} // namespace
