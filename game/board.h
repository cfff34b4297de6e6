// The walled playfield: the cell codes every part of the game agrees on and the
// abstract interface of a game played on a grid of them.
#pragma once

// A grid cell holds one of these codes. Settled codes are the falling codes
// minus SETTLE_OFFSET: a locked brick keeps its colour.
constexpr int CELL_EMPTY = 0;
constexpr int CELL_SETTLED_A = 1;
constexpr int CELL_SETTLED_B = 2;
constexpr int CELL_SETTLED_C = 3;
constexpr int CELL_FALLING_A = 4;
constexpr int CELL_FALLING_B = 5;
constexpr int CELL_FALLING_C = 6;
constexpr int CELL_WALL = 7;
constexpr int SETTLE_OFFSET = CELL_FALLING_A - CELL_SETTLED_A;

inline bool isSettled(int code) {
    return code >= CELL_SETTLED_A && code <= CELL_SETTLED_C;
}

// What a brick cannot move into; the falling brick's own cells do not count.
inline bool isSettledOrWall(int code) {
    return isSettled(code) || code == CELL_WALL;
}

// A game on a row-major grid of cell codes (index = row * columns + column, row 0
// at the top), walled left, right and at the bottom. Board holds no data: the
// concrete game decides the storage and Board reaches it only through the accessors.
class Board {
  public:
    virtual bool step() = 0;
    virtual void setRows(int rows) = 0;
    virtual int getRows() = 0;
    virtual void setColumns(int columns) = 0;
    virtual int getColumns() = 0;
    virtual void setNextKind(int kind) = 0;
    virtual int getNextKind() = 0;
    virtual void setFallInterval(int milliseconds) = 0;
    virtual int getFallInterval() = 0;
    virtual void setScore(int score) = 0;
    virtual int getScore() = 0;
    virtual int getCellValue(int index) = 0;
    virtual void setCellValue(int index, int code) = 0;
    virtual int* getGrid() = 0;
    virtual void allocateGrid(int cellCount) = 0;
    virtual void spawn(int kind) = 0;

    // Empties the grid and builds the left, right and bottom walls.
    virtual void initWalls();

    // Declared after the operations so that they keep their slots.
    virtual ~Board() = default;

    // True when every inner cell of the row is settled; walls are not looked at.
    bool isRowFull(int row);

    // Empties the row's inner cells and moves every row above it down by one.
    // Row 0 keeps its cells, and the right wall column is left alone.
    void removeRow(int row);

  private:
    // Rows outside the grid are never full and have nothing to remove.
    bool isRowInside(int row);
};
