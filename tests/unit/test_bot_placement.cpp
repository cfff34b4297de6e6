// The scripted player's placement search (tools/journal_bot/): it must read
// the game's own falling brick right, and pick the landing that clears rows.
#include "game/board.h"
#include "game/brick.h"
#include "placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int ROWS = 21;
constexpr int COLUMNS = 12;
constexpr int WELL_COLUMN = COLUMNS - 2;
constexpr int BOTTOM_ROW = ROWS - 2;
// A pivot row where every kind turns freely.
constexpr int OPEN_ROW = 8;

// A walled grid, built by the game's own Board.
class Grid : public Board {
  public:
    // Virtual calls made here reach Grid's own versions. The cells must exist before initWalls()
    // can write the walls into them.
    Grid() {
        allocateGrid(ROWS * COLUMNS);
        initWalls();
    }
    bool step() override { return false; }
    void setRows(int) override {}
    int getRows() override { return ROWS; }
    void setColumns(int) override {}
    int getColumns() override { return COLUMNS; }
    void setNextKind(int) override {}
    int getNextKind() override { return 0; }
    void setFallInterval(int) override {}
    int getFallInterval() override { return 0; }
    void setScore(int) override {}
    int getScore() override { return 0; }
    int getCellValue(int index) override { return cells[static_cast<std::size_t>(index)]; }
    void setCellValue(int index, int code) override {
        cells[static_cast<std::size_t>(index)] = code;
    }
    int* getGrid() override { return cells.data(); }
    void allocateGrid(int count) override { cells.assign(static_cast<std::size_t>(count), 0); }
    void spawn(int) override {}

    // Settles every inner cell of the rows but those in the skipped columns.
    void fillRows(int from, int to, std::vector<int> skipped) {
        // Both ends are inclusive. Only columns 1 to 10 are written, so the wall cells at 0 and 11
        // keep their code, and a skipped column is set to empty rather than left as it was.
        for (int row = from; row <= to; ++row) {
            for (int column = 1; column < COLUMNS - 1; ++column) {
                bool skip = false;
                for (int s : skipped) {
                    skip = skip || s == column;
                }
                cells[static_cast<std::size_t>(row * COLUMNS + column)] =
                    skip ? CELL_EMPTY : CELL_SETTLED_A;
            }
        }
    }

  private:
    std::vector<int> cells;
};

TEST(BotPlacement, ReadsEveryKindInEveryStateOfTheGamesBrick) {
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        Grid grid;
        std::unique_ptr<Brick> brick = createBrick(kind, ROWS, COLUMNS);
        brick->stamp(grid.getGrid());
        // The pivot's cell index divided by the width is its row: 101 / 12 = 8. Bricks spawn with
        // the pivot in row 0 or 1, where a turn can reach above the grid, so they fall first.
        while (brick->getCell(PIVOT_CELL) / COLUMNS < OPEN_ROW) {
            brick->fall(grid.getGrid());
        }
        // Falling changes only the row, so the spawn column is still the right answer at row 8.
        const BrickPlace spawn = spawnPlace(static_cast<BrickKind>(kind), COLUMNS);
        for (int state = 0; state < brickShape(static_cast<BrickKind>(kind)).stateCount; ++state) {
            BrickPlace place;
            ASSERT_TRUE(readPlace(*brick, COLUMNS, place));
            EXPECT_EQ(place.kind, kind);
            EXPECT_EQ(place.rotation, state);
            EXPECT_EQ(place.row, OPEN_ROW);
            EXPECT_EQ(place.column, spawn.column);
            // A brick starts in state 0 and each turn moves it one state on, which keeps it level
            // with the loop counter. A turn alone does not write the newly entered cells, so the
            // stamp completes the grid before the next turn.
            brick->rotate(grid.getGrid());
            brick->stamp(grid.getGrid());
        }
    }
}

// Inner cells settled: the walls are no part of a placement.
int settledCount(const Field& field) {
    int count = 0;
    for (int row = 0; row < ROWS - 1; ++row) {
        for (int column = 1; column < COLUMNS - 1; ++column) {
            count += field.isBlocked(row, column) ? 1 : 0;
        }
    }
    return count;
}

TEST(BotPlacement, ChoosesTheLandingThatClearsRows) {
    const struct {
        const char* what;
        PlayStyle style;
        BrickKind kind;
        int filledFrom;
        std::vector<int> gap;
        int rowsCleared;
    } cases[] = {
        {"an upright I into a four-deep well",
         PlayStyle::Well,
         BRICK_I,
         BOTTOM_ROW - 3,
         {WELL_COLUMN},
         4},
        {"anything else keeps out of the well",
         PlayStyle::Well,
         BRICK_O,
         BOTTOM_ROW - 3,
         {WELL_COLUMN},
         0},
        {"a square into a two-wide gap", PlayStyle::Clear, BRICK_O, BOTTOM_ROW - 1, {4, 5}, 2},
        {"an upright I into a gap in the middle",
         PlayStyle::Clear,
         BRICK_I,
         BOTTOM_ROW - 2,
         {3},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Grid grid;
        grid.fillRows(c.filledFrom, BOTTOM_ROW, c.gap);
        const Field field = Field::fromGrid(grid.getGrid(), ROWS, COLUMNS);
        const Placement placement = choosePlacement(field, c.kind, c.style);
        ASSERT_TRUE(placement.found);
        EXPECT_EQ(placement.rowsCleared, c.rowsCleared);

        // settle() changes the field it is given, so it works on a copy and the untouched field
        // still gives the count from before.
        Field after = field;
        ASSERT_EQ(settle(after, c.kind, placement), c.rowsCleared);
        EXPECT_EQ(settledCount(after),
                  settledCount(field) + BRICK_CELL_COUNT - c.rowsCleared * (COLUMNS - 2));
        if (c.style == PlayStyle::Well && c.rowsCleared == 0) {
            for (int row = 0; row < ROWS - 1; ++row) {
                EXPECT_FALSE(after.isBlocked(row, WELL_COLUMN)) << "row " << row;
            }
        }
    }
}

} // namespace
