// The pause screen and the count back into a game, read back from the test
// window: the pause shows the overlay and the score with its text over the
// field, and nothing of the field or the preview; it is a still screen, drawn
// only when something changed, when the window lost its picture, or now and
// then anyway. The count is a frame of play with a number over the field, and
// the spins stand still while it runs.
#include "game/board.h"
#include "game/brick.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/game_scene.h"
#include "tests/gl/game_test_support.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros would clash with its names.
#include <GL/glx.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int CELL_COUNT = GAME_ROWS * GAME_COLUMNS;
constexpr int NO_PREVIEW = -1;
constexpr int SCORE = 40720;
constexpr int PREVIEW_KIND = BRICK_T;
// The spins part-way, and the look whose cubes turn about a slanted axis.
constexpr float BOARD_ANGLE = 81.0f;
constexpr float PREVIEW_ANGLE = 200.0f;
constexpr int SLANTED_STYLE = 1;
// Filtering spreads a glyph's edge over a pixel or so past its box.
constexpr int EDGE_SLACK = 2;

using Grid = std::array<int, CELL_COUNT>;

// Window pixels x0 .. x1 - 1 and y0 .. y1 - 1, rows from the top.
struct PixelBox {
    int x0;
    int y0;
    int x1;
    int y1;

    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Where the cells inside the walls lie on the screen, found from their cubes'
// centres as the game's projection puts them.
PixelBox innerField() {
    const ScreenPoint topLeft = cellCentre(0, 1);
    const ScreenPoint next = cellCentre(1, 2);
    const ScreenPoint bottomRight = cellCentre(GAME_ROWS - 2, GAME_COLUMNS - 2);
    const int halfWidth = (next.x - topLeft.x) / 2;
    const int halfHeight = (next.y - topLeft.y) / 2;
    return {topLeft.x - halfWidth, topLeft.y - halfHeight, bottomRight.x + halfWidth + 1,
            bottomRight.y + halfHeight + 1};
}

PixelBox widened(const PixelBox& box, int by) {
    return {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by};
}

bool same(const Rgb& a, const Rgb& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The walls Board builds: the first and last columns and the last row.
void addWalls(Grid& grid) {
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            if (row == GAME_ROWS - 1 || column == 0 || column == GAME_COLUMNS - 1) {
                grid[static_cast<std::size_t>(row * GAME_COLUMNS + column)] = CELL_WALL;
            }
        }
    }
}

// The pixels where two pictures differ, and the smallest box holding them.
struct Difference {
    int pixels = 0;
    int outside = 0; // of them, outside the box given
    PixelBox bounds{GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT, 0, 0};
};

Difference differenceOf(const Screenshot& a, const Screenshot& b, const PixelBox& inside) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (same(a.pixel(x, y), b.pixel(x, y))) {
                continue;
            }
            ++d.pixels;
            d.outside += inside.contains(x, y) ? 0 : 1;
            d.bounds = {std::min(d.bounds.x0, x), std::min(d.bounds.y0, y),
                        std::max(d.bounds.x1, x + 1), std::max(d.bounds.y1, y + 1)};
        }
    }
    return d;
}

// The chosen line's colour: strong red and green, little blue; the rest of
// the text is white and the overlay around the field is blue.
bool isMarked(const Rgb& c) {
    return c.r > 150 && c.g > 90 && c.b < 80;
}

// The rows (from, to) that hold marked pixels inside the box; {-1, -1} for none.
std::pair<int, int> markedRows(const Screenshot& shot, const PixelBox& box) {
    std::pair<int, int> rows{-1, -1};
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            if (isMarked(shot.pixel(x, y))) {
                rows.first = rows.first < 0 ? y : rows.first;
                rows.second = y + 1;
                break;
            }
        }
    }
    return rows;
}

// Runs of rows, top to bottom, in which the two pictures differ inside the box.
std::vector<std::pair<int, int>> differingBands(const Screenshot& a, const Screenshot& b,
                                                const PixelBox& box) {
    std::vector<std::pair<int, int>> bands;
    for (int y = box.y0; y < box.y1; ++y) {
        bool differs = false;
        for (int x = box.x0; x < box.x1 && !differs; ++x) {
            differs = !same(a.pixel(x, y), b.pixel(x, y));
        }
        if (!differs) {
            continue;
        }
        if (!bands.empty() && bands.back().second == y) {
            bands.back().second = y + 1;
        } else {
            bands.emplace_back(y, y + 1);
        }
    }
    return bands;
}

// What the screen shows when another program has drawn over the window (or
// the window system has dropped its picture without telling).
void drawOverTheWindow() {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

bool showsTheMarker(const Screenshot& shot) {
    const Rgb c = shot.pixel(GL_TEST_WINDOW_WIDTH / 2, GL_TEST_WINDOW_HEIGHT / 2);
    const Rgb corner = shot.pixel(1, 1);
    return c.r == 255 && c.g == 0 && c.b == 255 && same(c, corner);
}

// Refreshes ended, swapped or waited out, counted by the window's hook.
int refreshes = 0;
void countRefresh() {
    ++refreshes;
}

class PauseDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prepareGameDrawing();
        view = std::make_unique<BoardView>();
        displayStyle = SLANTED_STYLE;
        full.fill(CELL_SETTLED_A);
        addWalls(full);
        empty.fill(CELL_EMPTY);
        addWalls(empty);
        field = innerField();
        info.musicVolume = 7;
        info.effectsVolume = 4;
        refreshes = 0;
        gameWindow::onEachSwap(countRefresh);
    }

    void TearDown() override { gameWindow::onEachSwap(nullptr); }

    Screenshot played(const Grid& grid, int nextKind) {
        boardAngle = BOARD_ANGLE;
        previewAngle = PREVIEW_ANGLE;
        view->drawFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, SCORE, nextKind);
        return readFrontBuffer();
    }

    Screenshot counted(const Grid& grid, int nextKind, int count) {
        boardAngle = BOARD_ANGLE;
        previewAngle = PREVIEW_ANGLE;
        view->countdownFrame(grid.data(), GAME_COLUMNS, GAME_ROWS, SCORE, nextKind, count);
        return readFrontBuffer();
    }

    Screenshot paused(const PauseInfo& shown, const Grid* grid = nullptr) {
        view->pausedFrame((grid != nullptr ? *grid : full).data(), GAME_COLUMNS, GAME_ROWS, SCORE,
                          shown, true);
        return readFrontBuffer();
    }

    std::unique_ptr<BoardView> view;
    Grid full{};
    Grid empty{};
    PixelBox field{};
    PauseInfo info;
};

TEST_F(PauseDrawingTest, ShowsTheOverlayTheScoreAndTheWallsButNothingBetweenThemOrThePreview) {
    // Each pause shows the walls at the angle its frame of play drew them at.
    const Screenshot fullFrame = played(full, PREVIEW_KIND);
    boardAngle = BOARD_ANGLE;
    const Screenshot afterFull = paused(info, &full);
    const Screenshot bare = played(empty, NO_PREVIEW);
    boardAngle = BOARD_ANGLE;
    const Screenshot afterEmpty = paused(info, &empty);

    // The cubes and the preview that were on the screen leave nothing behind.
    EXPECT_EQ(differingPixels(afterFull, afterEmpty), 0);
    int litCells = 0;
    for (int row = 0; row < GAME_ROWS; ++row) {
        for (int column = 0; column < GAME_COLUMNS; ++column) {
            litCells += isLit(fullFrame, cellCentre(row, column)) ? 1 : 0;
        }
    }
    EXPECT_EQ(litCells, CELL_COUNT) << "the full field's picture has a cube in every cell";

    // Outside the field, walls and preview included, exactly the frame of
    // play of an empty field: the overlay picture, the walls and the score as
    // the game draws them.
    const Difference fromBare = differenceOf(afterFull, bare, widened(field, EDGE_SLACK));
    EXPECT_EQ(fromBare.outside, 0);
    EXPECT_GT(fromBare.pixels, 0) << "the pause's text is over the field";
    const Difference fromFull = differenceOf(afterFull, fullFrame, widened(field, EDGE_SLACK));
    EXPECT_GT(fromFull.outside, 0) << "the preview is gone";
    EXPECT_TRUE(isLit(afterFull, cellCentre(GAME_ROWS - 1, 0))) << "a wall stays";
}

TEST_F(PauseDrawingTest, PausedStandsLargeOverTheTopOfTheField) {
    const Screenshot bare = played(empty, NO_PREVIEW);
    boardAngle = BOARD_ANGLE; // the walls as the frame of play drew them
    const Screenshot shot = paused(info);
    const std::vector<std::pair<int, int>> bands = differingBands(shot, bare, field);
    // The title, the lines of the keys and those of the settings.
    ASSERT_GT(bands.size(), static_cast<std::size_t>(1 + PAUSE_LINE_COUNT));
    const std::pair<int, int> title = bands.front();
    for (std::size_t i = 1; i < bands.size(); ++i) {
        EXPECT_GT(title.second - title.first, 3 * (bands[i].second - bands[i].first) / 2)
            << "line " << i << " is as tall as the title";
    }
    EXPECT_LT(title.first, (field.y0 + field.y1) / 2);

    // The title's columns sit in the middle of the field.
    int left = field.x1;
    int right = field.x0;
    for (int y = title.first; y < title.second; ++y) {
        for (int x = field.x0; x < field.x1; ++x) {
            if (!same(shot.pixel(x, y), bare.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, (field.x0 + field.x1) / 2.0, 3.0);
    EXPECT_GT(right - left, (field.x1 - field.x0) / 2);
}

TEST_F(PauseDrawingTest, ChosenLineIsMarkedAndEachLineShowsItsOwnValue) {
    // Where each line is when it is chosen: the marked rows move down the lines.
    std::array<std::pair<int, int>, PAUSE_LINE_COUNT> lineRows{};
    for (int line = 0; line < PAUSE_LINE_COUNT; ++line) {
        PauseInfo chosen = info;
        chosen.chosen = static_cast<PauseLine>(line);
        const Screenshot shot = paused(chosen);
        lineRows[static_cast<std::size_t>(line)] = markedRows(shot, field);
        const std::pair<int, int> rows = lineRows[static_cast<std::size_t>(line)];
        ASSERT_GE(rows.first, 0) << "line " << line << " is not marked";
        EXPECT_LT(rows.second - rows.first, (field.y1 - field.y0) / 10) << "one line only";
        if (line > 0) {
            EXPECT_GE(rows.first, lineRows[static_cast<std::size_t>(line - 1)].second);
        }
    }

    // A value changed shows on its own line and nowhere else.
    struct Change {
        const char* what;
        PauseLine line;
        void (*apply)(PauseInfo&);
    };
    const Change changes[] = {
        {"music volume", PauseLine::MusicVolume, [](PauseInfo& i) { i.musicVolume = 10; }},
        {"music off", PauseLine::MusicVolume, [](PauseInfo& i) { i.musicOn = false; }},
        {"effects volume", PauseLine::EffectsVolume, [](PauseInfo& i) { i.effectsVolume = 0; }},
        {"pause when left", PauseLine::PauseWhenLeft,
         [](PauseInfo& i) { i.pauseWhenLeft = false; }},
    };
    PauseInfo before = info;
    before.chosen = PauseLine::EffectsVolume;
    const Screenshot shotBefore = paused(before);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        PauseInfo after = before;
        change.apply(after);
        const std::pair<int, int> rows = lineRows[static_cast<std::size_t>(change.line)];
        // The marked rows are only the letters' coloured fill; their outline and shadow reach
        // further, so a line owns the rows up to half-way to its neighbours' fill.
        const int pitch = lineRows[1].first - lineRows[0].first;
        const int reach = (pitch - (rows.second - rows.first)) / 2;
        ASSERT_GE(reach, EDGE_SLACK) << "the lines touch";
        const PixelBox line{field.x0, rows.first - reach, field.x1, rows.second + reach};
        const Difference d = differenceOf(paused(after), shotBefore, line);
        EXPECT_GT(d.pixels, 0);
        EXPECT_EQ(d.outside, 0);
    }

    // With the music off its volume does not show.
    PauseInfo off = before;
    off.musicOn = false;
    PauseInfo offLouder = off;
    offLouder.musicVolume = 2;
    EXPECT_EQ(differingPixels(paused(off), paused(offLouder)), 0);
}

TEST_F(PauseDrawingTest, CountIsTheFrameOfPlayWithTheNumberOverTheFieldsMiddle) {
    Grid grid = empty;
    for (int column = 0; column < GAME_COLUMNS; ++column) {
        grid[(GAME_ROWS - 1) * GAME_COLUMNS + column] = CELL_WALL;
        grid[(GAME_ROWS - 2) * GAME_COLUMNS + column] = CELL_SETTLED_B;
    }
    for (int row = 0; row < GAME_ROWS; ++row) {
        grid[row * GAME_COLUMNS] = CELL_WALL;
        grid[row * GAME_COLUMNS + GAME_COLUMNS - 1] = CELL_WALL;
        grid[row * GAME_COLUMNS + GAME_COLUMNS / 2] = CELL_FALLING_A;
    }
    const Screenshot play = played(grid, PREVIEW_KIND);
    std::vector<Screenshot> counts;
    for (int count = 3; count >= 1; --count) {
        SCOPED_TRACE(count);
        counts.push_back(counted(grid, PREVIEW_KIND, count));
        const Difference d = differenceOf(counts.back(), play, field);
        EXPECT_EQ(d.outside, 0) << "the count changes nothing outside the field";
        EXPECT_GT(d.pixels, 200) << "a large number";
        EXPECT_NEAR((d.bounds.x0 + d.bounds.x1) / 2.0, (field.x0 + field.x1) / 2.0, 6.0);
        EXPECT_NEAR((d.bounds.y0 + d.bounds.y1) / 2.0, (field.y0 + field.y1) / 2.0, 6.0);
        EXPECT_LT(d.bounds.x1 - d.bounds.x0, (field.x1 - field.x0) / 2);
    }
    EXPECT_GT(differingPixels(counts[0], counts[1]), 0);
    EXPECT_GT(differingPixels(counts[1], counts[2]), 0);
}

TEST_F(PauseDrawingTest, SpinsStandStillThroughTheCountAndThePauseAndTurnInPlay) {
    boardAngle = BOARD_ANGLE;
    previewAngle = PREVIEW_ANGLE;
    for (int count = 3; count >= 1; --count) {
        view->countdownFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, PREVIEW_KIND, count);
        view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, info, true);
    }
    EXPECT_EQ(boardAngle, BOARD_ANGLE);
    EXPECT_EQ(previewAngle, PREVIEW_ANGLE);
    view->drawFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, PREVIEW_KIND);
    EXPECT_NEAR(boardAngle, BOARD_ANGLE + 0.1f, 1e-4);
    EXPECT_NEAR(previewAngle, PREVIEW_ANGLE + 0.3f, 1e-4);
}

// Each frame of the pause and of the count leaves the state a frame of play
// expects: the one that follows shows exactly what it shows after play.
TEST_F(PauseDrawingTest, FrameOfPlayAfterThePauseAndTheCountIsUnchanged) {
    played(full, PREVIEW_KIND);
    const Screenshot afterPlay = played(full, PREVIEW_KIND);
    // The last line drawn in the colour that marks it.
    info.chosen = PauseLine::PauseWhenLeft;
    GLdouble projectionBefore[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionBefore);

    const struct {
        const char* what;
        void (*draw)(BoardView&, const Grid&, const PauseInfo&);
    } cases[] = {
        {"pause",
         [](BoardView& v, const Grid& g, const PauseInfo& i) {
             v.pausedFrame(g.data(), GAME_COLUMNS, GAME_ROWS, SCORE, i, true);
         }},
        {"count",
         [](BoardView& v, const Grid& g, const PauseInfo&) {
             v.countdownFrame(g.data(), GAME_COLUMNS, GAME_ROWS, SCORE, PREVIEW_KIND, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw(*view, full, info);
        GLdouble projection[16];
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (int i = 0; i < 16; ++i) {
            EXPECT_DOUBLE_EQ(projection[i], projectionBefore[i]);
        }
        GLint stackDepth = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &stackDepth);
        EXPECT_EQ(stackDepth, 1);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0] + colour[1] + colour[2], 3.0f) << "the text screens draw in white";
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_EQ(differingPixels(played(full, PREVIEW_KIND), afterPlay), 0);
    }
}

TEST_F(PauseDrawingTest, StillPauseDrawsOnlyWhenChangedLostOrDue) {
    PauseInfo shown = info;
    played(full, PREVIEW_KIND);
    const Screenshot picture = paused(shown);
    played(full, PREVIEW_KIND);

    // Each call ends exactly one refresh; `draws` tells whether it showed the
    // pause screen over a window something else had drawn over.
    const auto call = [&](bool changed) {
        drawOverTheWindow();
        const int before = refreshes;
        view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, shown, changed);
        EXPECT_EQ(refreshes, before + 1);
        const Screenshot shot = readFrontBuffer();
        if (showsTheMarker(shot)) {
            return false;
        }
        EXPECT_EQ(differingPixels(shot, picture), 0);
        return true;
    };
    EXPECT_TRUE(call(false)) << "the first refresh of a pause after play";
    EXPECT_FALSE(call(false));
    EXPECT_FALSE(call(false));
    EXPECT_TRUE(call(true));
    EXPECT_FALSE(call(false));

    // Another window over the game's, then gone: the window system asks for
    // the picture again.
    XSession other(std::getenv("DISPLAY"));
    ASSERT_TRUE(other.connected());
    drawOverTheWindow();
    other.destroyWindow(other.openWindow(0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT));
    // The game window's expose is queued by the time its server answers.
    XSync(glXGetCurrentDisplay(), False);
    view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, shown, false);
    EXPECT_EQ(differingPixels(readFrontBuffer(), picture), 0) << "a lost picture is drawn again";

    // Once drawn, it waits out the redraw interval, then draws again anyway.
    drawOverTheWindow();
    for (int i = 1; i < gameWindow::STILL_REDRAW_REFRESHES; ++i) {
        view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, shown, false);
    }
    EXPECT_TRUE(showsTheMarker(readFrontBuffer())) << "drawn within the redraw interval";
    view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, shown, false);
    EXPECT_EQ(differingPixels(readFrontBuffer(), picture), 0) << "not drawn after the interval";

    // A change of what it shows is drawn at once.
    shown.effectsVolume = 9;
    view->pausedFrame(full.data(), GAME_COLUMNS, GAME_ROWS, SCORE, shown, true);
    EXPECT_GT(differingPixels(readFrontBuffer(), picture), 0);
}

} // namespace
