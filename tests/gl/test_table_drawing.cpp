// The high-score table's picture in a real OpenGL window: the highlighted
// entry's row in the marked colour and nothing else changed, the line under
// the entries, and the table drawn again as soon as either changes.
#include "app/shell.h"
#include "frontend/high_scores.h"
#include "frontend/kept_journals.h"
#include "frontend/table_screen.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "render/text_colours.h"
#include "render/tile_font.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/gl/text_screen_test.h"
#include "tests/support/temp_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The table's layout, as its picture has always had it.
constexpr int FIRST_ROW_Y = 58;
// Two less than GLYPH_HEIGHT, so neighbouring rows share two pixel rows. A check on one entry's
// own colour has to leave those out.
constexpr int ROW_SPACING = 12;
constexpr int GLYPH_HEIGHT = 14;
// Between the last row's glyphs and the footer's: dark on the table as it was.
constexpr int UNDER_ROWS_TOP = FIRST_ROW_Y + ROW_SPACING * (HIGH_SCORE_COUNT - 1) + GLYPH_HEIGHT;
constexpr int FOOTER_TOP = 240;
// One blend of 8-bit channels rounds either way.
constexpr int ROUNDING = 3;

// Counts from the top of the picture, as Screenshot's rows do: entry 0 starts at 58, entry 4 at 58
// + 12 * 4 = 106.
int rowTop(int entry) {
    return FIRST_ROW_Y + ROW_SPACING * entry;
}

// Pixels that differ between the two pictures outside rows y0..y1-1.
int differingOutside(const Screenshot& a, const Screenshot& b, int y0, int y1) {
    // Compares over the size of `a`, so both pictures must come from the same window size. y1
    // itself is compared: the skipped rows are y0 up to y1 - 1.
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        if (y >= y0 && y < y1) {
            continue;
        }
        for (int x = 0; x < a.width(); ++x) {
            const Rgb p = a.pixel(x, y);
            const Rgb q = b.pixel(x, y);
            count += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
        }
    }
    return count;
}

// The limit itself still passes: a channel of 200 scaled by 0.2 is expected at 40, and 37 to 43
// are accepted.
bool near(int value, double expected) {
    return std::abs(value - expected) <= ROUNDING;
}

// Reads the front buffer, so the tests compare what the window shows and not a frame still waiting
// in the back buffer.
Screenshot tableShown() {
    drawHighScoresFrame();
    return readFrontBuffer();
}

// The highlight and the line live in the global tableScreen, which outlasts a test, so the table
// is reset both before and after each one.
class TableDrawingTest : public TextScreenTest {
  protected:
    void SetUp() override {
        startAsTheGameDoes();
        resetTable();
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }

    void TearDown() override {
        gameWindow::onEachSwap(nullptr);
        resetTable();
        fakePlatform::reset();
    }

    // Must stay declared before `inside`, which is built from its path: members are built in this
    // order and destroyed in reverse. Both exist before SetUp loads the table.
    TempDirectory folder{"zorblax-table-drawing"};
    WorkingDirectory inside{folder.path()};
};

TEST_F(TableDrawingTest, HighlightedRowIsDrawnInTheMarkedColourAndOnlyIt) {
    const Screenshot plain = tableShown();
    for (int entry : {0, 4, HIGH_SCORE_COUNT - 1}) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        tableScreen.highlighted = entry;
        const Screenshot marked = tableShown();

        // Leaves out the full glyph height, including the two pixel rows shared with each
        // neighbour, since the marked glyphs may change those too.
        EXPECT_EQ(differingOutside(plain, marked, rowTop(entry), rowTop(entry) + GLYPH_HEIGHT), 0);
        // The rows no neighbour overlaps: each of the row's pixels is its white
        // one in the marked colour.
        int lit = 0;
        int wrong = 0;
        // From 2 to 11 pixel rows below the row's top: for entry 4 that is 108 to 117. The row
        // above ends at 107 and the row below starts at 118.
        for (int y = rowTop(entry) + GLYPH_HEIGHT - ROW_SPACING; y < rowTop(entry) + ROW_SPACING;
             ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const Rgb white = plain.pixel(x, y);
                const Rgb gold = marked.pixel(x, y);
                lit += plain.litPixels(x, y, x + 1, y + 1) > 0 ? 1 : 0;
                // Dark pixels are checked as well: black times any colour is black, so the
                // background between the glyphs has to stay dark.
                wrong += near(gold.r, white.r * MARKED_TEXT.red) &&
                                 near(gold.g, white.g * MARKED_TEXT.green) &&
                                 near(gold.b, white.b * MARKED_TEXT.blue)
                             ? 0
                             : 1;
            }
        }
        EXPECT_GT(lit, 100) << "rank, name and score all drawn";
        EXPECT_EQ(wrong, 0);
    }
    tableScreen.highlighted = NO_PLACE;
    EXPECT_EQ(differingPixels(tableShown(), plain), 0) << "without the highlight as it was";
}

TEST_F(TableDrawingTest, WithoutAHighlightTheTableTakesTheColourLeftSetAsItAlwaysHas) {
    const Screenshot white = tableShown();
    // Three different factors, so swapped channels would be noticed: a full white pixel becomes
    // about 51, 255, 153.
    constexpr float LEFT_SET[] = {0.2f, 1.0f, 0.6f};
    glColor3f(LEFT_SET[0], LEFT_SET[1], LEFT_SET[2]);
    const Screenshot tinted = tableShown();
    glColor3f(1.0f, 1.0f, 1.0f);
    int wrong = 0;
    for (int y = 0; y < white.height(); ++y) {
        for (int x = 0; x < white.width(); ++x) {
            const Rgb w = white.pixel(x, y);
            const Rgb t = tinted.pixel(x, y);
            wrong += near(t.r, w.r * LEFT_SET[0]) && near(t.g, w.g * LEFT_SET[1]) &&
                             near(t.b, w.b * LEFT_SET[2])
                         ? 0
                         : 1;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TableDrawingTest, LineIsDrawnBetweenTheRowsAndTheFooterUntilTheTableIsReset) {
    const Screenshot plain = tableShown();
    sayOnTable("The game is missing");
    const Screenshot withLine = tableShown();
    // The band starts where the last row's glyphs end and stops before the footer, so the lit
    // pixels counted here can only be the line's.
    EXPECT_GT(withLine.litPixels(0, UNDER_ROWS_TOP, withLine.width(), FOOTER_TOP), 100);
    EXPECT_EQ(differingOutside(plain, withLine, UNDER_ROWS_TOP, FOOTER_TOP), 0);

    sayOnTable("Another");
    EXPECT_GT(differingPixels(tableShown(), withLine), 0) << "the new line replaces the old";
    resetTable();
    EXPECT_EQ(differingPixels(tableShown(), plain), 0);
}

// Runs the table with `atRefresh` called after each of its refreshes (counted
// from 1), where it sets the keys for the next; gives what it chose.
TableChoice runTable(const std::function<void(int refresh)>& atRefresh) {
    // The lambda given to onEachSwap captures nothing, so it reaches the caller's function through
    // this static.
    static std::function<void()> onRefresh;
    int refresh = 0;
    // Holds references to a local and to the parameter, so it is cleared below before this
    // function returns.
    onRefresh = [&refresh, &atRefresh] { atRefresh(++refresh); };
    gameWindow::onEachSwap([] { onRefresh(); });
    // Comes back only once the table is left, so `atRefresh` has to press a leaving key at some
    // refresh.
    const TableChoice choice = showHighScores();
    gameWindow::onEachSwap(nullptr);
    onRefresh = nullptr;
    fakePlatform::releaseAllKeys();
    return choice;
}

TEST_F(TableDrawingTest, TableIsDrawnAgainAtOnceWhenTheHighlightOrTheLineChanges) {
    // Down is set after refresh 3 and released after refresh 4; the picture is taken at 5 and the
    // leaving key goes down at 6.
    constexpr int PRESS_AT = 3;
    constexpr int LOOK_AT = PRESS_AT + 2;
    constexpr int LEAVE_AT = LOOK_AT + 1;
    struct Case {
        const char* what;
        bool kept;
        int key; // leaves the table
    };
    const Case cases[] = {{"a kept game highlighted", true, VK_TABLE_WATCH},
                          {"no kept game, said", false, VK_SPACE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetTable();
        if (c.kept) {
            std::ofstream(keptJournalPath(highScores.entry(2))) << "a kept game";
        } else {
            // The first case left this file in the same folder. The result is ignored, as a file
            // that is already absent serves as well.
            std::remove(keptJournalPath(highScores.entry(2)).c_str());
        }
        const Screenshot plain = tableShown();

        Screenshot first = plain;
        Screenshot looked = plain;
        TableScreen seen;
        const TableChoice choice = runTable([&](int refresh) {
            fakePlatform::releaseAllKeys();
            if (refresh == 1) {
                first = readFrontBuffer();
            }
            fakePlatform::setKeyDown(VK_TABLE_DOWN, refresh == PRESS_AT);
            if (refresh == LOOK_AT) {
                looked = readFrontBuffer();
                // Copied at the same refresh as the picture, so the same state can be drawn afresh
                // once the table has closed.
                seen = tableScreen;
            }
            // Held from LEAVE_AT on, so leaving does not depend on a single refresh noticing the
            // key.
            fakePlatform::setKeyDown(c.key, refresh >= LEAVE_AT);
        });
        EXPECT_EQ(choice.watchedEntry, c.kept ? 2 : NO_PLACE);
        EXPECT_EQ(differingPixels(first, plain), 0) << "opened as it always was";

        tableScreen = seen;
        const Screenshot changed = tableShown();
        // Without this, a press that changed nothing would pass the comparison below.
        EXPECT_GT(differingPixels(changed, plain), 0);
        EXPECT_EQ(differingPixels(looked, changed), 0) << "not drawn again after the change";
    }
}

} // namespace
