/*
 * Walls in the playfield, then finds and removes full rows; the concrete game must set the size
 * and allocate the grid before the walls are built.
 */
#include "game/board.h"

bool Board::isRowInside(int row) {
    return row >= 0 && row < getRows();
}

void Board::initWalls() {
    const int rows = getRows();
    const int columns = getColumns();
    for (int i = 0; i < rows * columns; ++i) {
        setCellValue(i, CELL_EMPTY);
    }
    for (int r = 0; r < rows; ++r) {
        setCellValue(r * columns, CELL_WALL);
        setCellValue(r * columns + columns - 1, CELL_WALL);
    }
    for (int c = 0; c < columns; ++c) {
        setCellValue((rows - 1) * columns + c, CELL_WALL);
    }
}

// Falling cells do not count, so a brick fills a row only once it has locked.
bool Board::isRowFull(int row) {
    if (!isRowInside(row)) {
        return false;
    }
    const int columns = getColumns();
    const int innerColumns = columns - 2;
    int settledCount = 0;
    for (int c = 1; c <= innerColumns; ++c) {
        if (isSettled(getCellValue(row * columns + c))) {
            ++settledCount;
        }
    }
    return settledCount == innerColumns;
}

void Board::removeRow(int row) {
    if (!isRowInside(row)) {
        return;
    }
    const int columns = getColumns();
    // Matters for row 0 only, where the shift below does not run.
    for (int c = 1; c <= columns - 2; ++c) {
        setCellValue(row * columns + c, CELL_EMPTY);
    }
    // Column 0 is a wall and copies onto itself; nothing refills row 0, so it
    // ends up equal to row 1.
    for (int r = row; r >= 1; --r) {
        // Working upwards copies each row before it is overwritten: removing row 3 copies 2 to 3,
        // 1 to 2, then 0 to 1. Row 3 may now be full again.
        for (int c = 0; c <= columns - 2; ++c) {
            setCellValue(r * columns + c, getCellValue((r - 1) * columns + c));
        }
    }
}
