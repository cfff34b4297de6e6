/*
 * Checks how `Board` lays out walls, recognises full rows and removes rows, using a small subclass
 * that keeps its cells in a vector. Constructing that subclass already runs `initWalls`, so a test
 * starts from an empty walled board and sets the cells it needs directly. The removal tests mostly
 * take a snapshot of marked cells first, then compare each cell with the place it should have come
 * from.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

constexpr int ROWS = 21;
constexpr int COLUMNS = 12;
// Two side walls of 21 cells plus the 10 inner cells of the bottom row: 42 + 10 = 52.
constexpr int WALL_CELLS = 52;
constexpr int BOTTOM_ROW = ROWS - 1;
constexpr int RIGHT_WALL = COLUMNS - 1;
// Row 19, directly above the bottom wall in row 20.
constexpr int LOWEST_PLAYABLE_ROW = ROWS - 2;
// What a freshly allocated grid holds before initWalls: anything but a cell code.
constexpr int UNDEFINED_CELL = -99;

static_assert(std::is_abstract_v<Board>);
// Needed so that deleting a concrete board through a `Board` pointer is well defined.
static_assert(std::has_virtual_destructor_v<Board>);

// Smallest concrete board: plain storage behind the accessors. Every cell access
// is checked, so any read or write outside the grid fails the test.
class GridBoard : public Board {
  public:
    // The size must be set before the grid is allocated and walled. The virtual calls made by
    // `initWalls` reach the overrides below, because the `GridBoard` part is already under
    // construction here.
    GridBoard(int rows, int columns) {
        setRows(rows);
        setColumns(columns);
        allocateGrid(rows * columns);
        initWalls();
    }

    bool step() override { return false; }
    void setRows(int value) override { rows = value; }
    int getRows() override { return rows; }
    void setColumns(int value) override { columns = value; }
    int getColumns() override { return columns; }
    void setNextKind(int kind) override { nextKind = kind; }
    int getNextKind() override { return nextKind; }
    void setFallInterval(int milliseconds) override { fallInterval = milliseconds; }
    int getFallInterval() override { return fallInterval; }
    void setScore(int value) override { score = value; }
    int getScore() override { return score; }
    int getCellValue(int index) override {
        checkIndex(index);
        // A bad index is reported but yields 0 instead of reading outside the vector, so the test
        // can run on and show further failures.
        return inGrid(index) ? cells[index] : 0;
    }
    void setCellValue(int index, int code) override {
        checkIndex(index);
        if (inGrid(index)) {
            cells[index] = code;
        }
    }
    // Accesses through this pointer bypass `checkIndex`, and a later `allocateGrid` may leave it
    // dangling.
    int* getGrid() override { return cells.data(); }
    // Every cell is overwritten, old ones too, so a cell that `initWalls` misses shows up as
    // neither wall nor empty.
    void allocateGrid(int cellCount) override { cells.assign(cellCount, UNDEFINED_CELL); }
    void spawn(int kind) override { nextKind = kind; }

    // Direct access for the tests, row by row and without a range check: on a board 12 wide, row
    // 19, column 4 is index 232.
    int& at(int row, int column) { return cells[row * columns + column]; }
    std::vector<int> cells;

  private:
    bool inGrid(int index) const { return index >= 0 && index < rows * columns; }
    void checkIndex(int index) const {
        if (!inGrid(index)) {
            ADD_FAILURE() << "cell index " << index << " is outside the grid";
        }
    }

    int rows = 0;
    int columns = 0;
    int nextKind = 0;
    int fallInterval = 0;
    int score = 0;
};

// A corner meets two of these conditions but is still one cell, which is why the wall count does
// not add it twice.
bool isWallPlace(int row, int column, int rows, int columns) {
    return column == 0 || column == columns - 1 || row == rows - 1;
}

TEST(BoardWalls, LeftRightAndBottomAreWallsAndTheRestIsEmpty) {
    GridBoard board(ROWS, COLUMNS);
    int walls = 0;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            const int expected = isWallPlace(r, c, ROWS, COLUMNS) ? CELL_WALL : CELL_EMPTY;
            EXPECT_EQ(board.at(r, c), expected) << "row " << r << ", column " << c;
            walls += board.at(r, c) == CELL_WALL;
        }
    }
    EXPECT_EQ(walls, WALL_CELLS);
}

TEST(BoardWalls, ClearsAnEarlierGameAndFollowsTheBoardsSize) {
    // A size other than the usual 21 x 12 shows that the walls follow the board's own rows and
    // columns. The two codes set next stand for leftovers that a second `initWalls` has to clear.
    GridBoard board(5, 4);
    board.at(1, 1) = CELL_SETTLED_B;
    board.at(2, 2) = CELL_FALLING_C;
    board.initWalls();
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(board.at(r, c), isWallPlace(r, c, 5, 4) ? CELL_WALL : CELL_EMPTY)
                << "row " << r << ", column " << c;
        }
    }
}

// Fills the inner cells of a row; the wall cells stay as they are.
void fillRow(GridBoard& board, int row, const std::vector<int>& inner) {
    // `inner` needs at least 10 values, the first going to column 1. The board must be `COLUMNS`
    // wide, since the loop does not ask it for its size.
    for (int c = 1; c < RIGHT_WALL; ++c) {
        board.at(row, c) = inner[c - 1];
    }
}

TEST(BoardRows, FullOnlyWhenEveryInnerCellIsSettled) {
    struct Case {
        const char* name;
        std::vector<int> inner;
        bool full;
    };
    const std::vector<int> mixed{1, 2, 3, 1, 2, 3, 3, 2, 1, 1};
    // Takes a board column, not a vector index: `with(10, code)` changes the last element,
    // `cells[9]`. It works on a copy, so `mixed` stays intact for the other cases.
    const auto with = [&](int column, int code) {
        std::vector<int> cells = mixed;
        cells[column - 1] = code;
        return cells;
    };
    const Case cases[] = {
        {"all settled A", std::vector<int>(10, CELL_SETTLED_A), true},
        {"all settled C", std::vector<int>(10, CELL_SETTLED_C), true},
        {"mixed settled codes", mixed, true},
        {"one empty cell at the left", with(1, CELL_EMPTY), false},
        {"one empty cell at the right", with(10, CELL_EMPTY), false},
        {"one falling A cell", with(4, CELL_FALLING_A), false},
        {"one falling B cell", with(5, CELL_FALLING_B), false},
        {"one falling C cell", with(10, CELL_FALLING_C), false},
        {"a wall code inside", with(7, CELL_WALL), false},
    };
    for (const Case& c : cases) {
        // A new board for each case keeps one case's cells out of the next.
        GridBoard board(ROWS, COLUMNS);
        fillRow(board, LOWEST_PLAYABLE_ROW, c.inner);
        EXPECT_EQ(board.isRowFull(LOWEST_PLAYABLE_ROW), c.full) << c.name;
        // The row above was never filled, so this fails if the answer depends on a neighbouring
        // row.
        EXPECT_FALSE(board.isRowFull(LOWEST_PLAYABLE_ROW - 1)) << c.name << ": empty row above";
    }
}

TEST(BoardRows, WallCellsAreNotLookedAt) {
    GridBoard board(ROWS, COLUMNS);
    fillRow(board, 7, std::vector<int>(10, CELL_SETTLED_B));
    // Neither code counts as settled, so the row could not be full if the wall columns were
    // examined.
    board.at(7, 0) = CELL_EMPTY;
    board.at(7, RIGHT_WALL) = CELL_FALLING_A;
    EXPECT_TRUE(board.isRowFull(7));
}

TEST(BoardRows, RowsOutsideTheGridAreNeverFull) {
    GridBoard board(ROWS, COLUMNS);
    for (int r = 0; r < ROWS; ++r) {
        fillRow(board, r, std::vector<int>(10, CELL_SETTLED_A));
    }
    // Shows that the filling worked, so the two false results below come from the row numbers and
    // not from the cells.
    EXPECT_TRUE(board.isRowFull(0));
    EXPECT_FALSE(board.isRowFull(-1));
    EXPECT_FALSE(board.isRowFull(ROWS));
}

// Gives every cell of the playable rows its own recognisable code, so a test
// can tell where each one went.
std::vector<int> markedCells(GridBoard& board) {
    for (int r = 0; r < BOTTOM_ROW; ++r) {
        for (int c = 1; c < RIGHT_WALL; ++c) {
            // Row 12, column 3 becomes 1203. Columns stay below 100, so no two inner cells share a
            // code.
            board.at(r, c) = 100 * r + c;
        }
    }
    // Returned by value, so the snapshot keeps the old cells when the board changes later.
    return board.cells;
}

TEST(BoardRows, RemovingARowMovesEveryRowAboveDownAndLeavesRowZero) {
    GridBoard board(ROWS, COLUMNS);
    const std::vector<int> before = markedCells(board);
    const auto old = [&](int r, int c) { return before[r * COLUMNS + c]; };

    board.removeRow(LOWEST_PLAYABLE_ROW);

    // Each row from 1 to 19 now holds what was one row higher. Row 0 has nothing above it and
    // keeps its cells, so rows 0 and 1 end up alike.
    for (int r = 1; r <= LOWEST_PLAYABLE_ROW; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            EXPECT_EQ(board.at(r, c), old(r - 1, c)) << "row " << r << ", column " << c;
        }
    }
    for (int c = 0; c < COLUMNS; ++c) {
        EXPECT_EQ(board.at(0, c), old(0, c)) << "row 0 keeps its cells, column " << c;
        EXPECT_EQ(board.at(BOTTOM_ROW, c), CELL_WALL) << "bottom wall, column " << c;
    }
}

TEST(BoardRows, RemovingAMiddleRowLeavesTheRowsBelowAlone) {
    GridBoard board(ROWS, COLUMNS);
    const std::vector<int> before = markedCells(board);
    const int removed = 12;

    board.removeRow(removed);

    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            // Row 12 takes row 11's cells and row 1 takes row 0's, while row 0 and rows 13 to 20
            // keep their own.
            const int source = (r >= 1 && r <= removed) ? r - 1 : r;
            EXPECT_EQ(board.at(r, c), before[source * COLUMNS + c])
                << "row " << r << ", column " << c;
        }
    }
}

TEST(BoardRows, RightWallColumnIsNeverTouchedButTheLeftOneIsCopied) {
    GridBoard board(ROWS, COLUMNS);
    // Odd codes in the wall columns make the copying visible.
    board.at(5, 0) = CELL_SETTLED_B;
    board.at(5, RIGHT_WALL) = CELL_SETTLED_C;

    board.removeRow(10);

    // Old row 5 has moved to row 6, taking its left cell along, and row 5 got a plain wall from
    // row 4. On the right, both cells stay where they were.
    EXPECT_EQ(board.at(6, 0), CELL_SETTLED_B);
    EXPECT_EQ(board.at(5, 0), CELL_WALL);
    EXPECT_EQ(board.at(5, RIGHT_WALL), CELL_SETTLED_C);
    EXPECT_EQ(board.at(6, RIGHT_WALL), CELL_WALL);
}

TEST(BoardRows, RemovingRowZeroOnlyEmptiesItsInnerCells) {
    GridBoard board(ROWS, COLUMNS);
    const std::vector<int> before = markedCells(board);

    board.removeRow(0);

    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLUMNS; ++c) {
            // Here row 0 is cleared, unlike in a removal further down, where it keeps its cells.
            // Both wall columns and all other rows stay as marked.
            const bool inner = r == 0 && c >= 1 && c < RIGHT_WALL;
            EXPECT_EQ(board.at(r, c), inner ? CELL_EMPTY : before[r * COLUMNS + c])
                << "row " << r << ", column " << c;
        }
    }
}

TEST(BoardRows, ARowThatIsNotFullIsRemovedAnyway) {
    GridBoard board(ROWS, COLUMNS);
    fillRow(board, 18, {1, 0, 2, 0, 0, 0, 3, 0, 0, 5});
    board.at(17, 4) = CELL_SETTLED_A;

    board.removeRow(18);

    EXPECT_FALSE(board.isRowFull(18));
    for (int c = 1; c < RIGHT_WALL; ++c) {
        // Row 17 held a single settled cell, in column 4, so after the move row 18 has just that
        // one and none of its former codes.
        EXPECT_EQ(board.at(18, c), c == 4 ? CELL_SETTLED_A : CELL_EMPTY) << "column " << c;
    }
}

TEST(BoardRows, RemovingARowOutsideTheGridChangesNothing) {
    GridBoard board(ROWS, COLUMNS);
    const std::vector<int> before = markedCells(board);
    board.removeRow(-1);
    board.removeRow(ROWS);
    // Compares the whole grid, walls included. An access outside the grid through the checked
    // accessors would also fail the test.
    EXPECT_EQ(board.cells, before);
}

} // namespace
