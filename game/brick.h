// The falling brick: seven kinds of four-cell pieces that move, rotate and test
// themselves directly against the playfield's array of cell codes.
#pragma once

#include <cstdint>
#include <memory>

enum BrickKind : int {
    BRICK_S = 0,
    BRICK_I = 1,
    BRICK_O = 2,
    BRICK_Z = 3,
    BRICK_T = 4,
    BRICK_L = 5,
    BRICK_J = 6,
};
constexpr int BRICK_KIND_COUNT = 7;
// Each kind's letter, by BrickKind, for reports.
constexpr char BRICK_KIND_LETTERS[BRICK_KIND_COUNT + 1] = "SIOZTLJ";

constexpr int BRICK_CELL_COUNT = 4;
constexpr int PIVOT_CELL = 1; // entry of cells that no rotation moves
constexpr int MAX_ROTATION_STATES = 4;
constexpr int NO_CELL = -1; // an index outside every grid

// The brick's keys share one stamp: Space and the moves need this long since the
// last accepted brick key, rotation needs longer.
constexpr std::uint32_t BRICK_KEY_GUARD_MS = 80;
constexpr std::uint32_t ROTATE_KEY_GUARD_MS = 130;

// Tick count of the last accepted brick key, shared by every brick of every game.
extern std::uint32_t lastBrickKeyTime;

struct CellOffset {
    int row;
    int column;
};

// Everything that tells one kind from another. Entry PIVOT_CELL of every state
// is the pivot itself, (0, 0).
struct BrickShape {
    std::uint32_t startValue;
    int pivotRow;
    int pivotColumnFromMiddle; // the pivot starts in column columns / 2 + this
    int stateCount;            // 1: the kind never rotates
    CellOffset states[MAX_ROTATION_STATES][BRICK_CELL_COUNT];
};

// The shape table entry of a kind; kind must be 0 to BRICK_KIND_COUNT - 1.
const BrickShape& brickShape(BrickKind kind);

// The abstract brick. Its operations reach the brick's fields only through the
// virtual accessors; the grid is a plain array of rows * columns cell codes that
// the caller passes in. No operation reads or writes outside that array: the
// grid's edge counts as a wall.
class Brick {
  public:
    virtual void setSpareA(int spare) = 0;
    virtual void setValue(std::uint32_t value) = 0;
    virtual void setCell(int i, int index) = 0;
    virtual void setSpareB(int spare) = 0;
    virtual void setRotation(int state) = 0;
    virtual void setRows(int rows) = 0;
    virtual void setColumns(std::uint32_t columns) = 0;
    virtual void setFlag(bool flag) = 0;
    virtual int getSpareA() = 0;
    virtual std::uint32_t getValue() = 0;
    virtual int getCell(int i) = 0;
    virtual int getSpareB() = 0;
    virtual int getRotation() = 0;
    virtual int getRows() = 0;
    virtual std::uint32_t getColumns() = 0;
    virtual bool getFlag() = 0;

    // Turns to the next rotation state about the pivot if every cell it enters is
    // empty; otherwise nothing changes. The entering cells are written by the
    // next stamp.
    virtual void rotate(int* grid) = 0;

    // Declared after the operations so that they keep their slots.
    virtual ~Brick() = default;

    // Writes the brick's value into its four cells.
    void stamp(int* grid);

    // One row down with no collision test; the caller knows the cells below are
    // free. Does nothing if a cell would leave the array.
    void fall(int* grid);

    // True when a settled cell, a wall or the grid's edge lies directly below any
    // of the four cells.
    bool isResting(int* grid);

    // Polls Space, Left, Right, Down and Alt once and performs at most one action.
    void handleKeys(int* grid);

  protected:
    // The rotation rule shared by every kind, driven by the kind's shape table.
    void turn(int* grid, const BrickShape& shape);

  private:
    // Grid index of the cell at the given offset from index, or NO_CELL when
    // either lies outside the array.
    int neighbour(int index, int rowOffset, int columnOffset);
    bool isInside(int index);
    // Moves all four cells by the offset unless a settled cell or wall is in the way.
    void move(int* grid, int rowOffset, int columnOffset);
    // Empties the four cells, takes the target indices (all inside the grid) and stamps them.
    void moveCellsTo(int* grid, const int (&target)[BRICK_CELL_COUNT]);
    void cycleValue();
};

// One kind: its fields and plain accessors, with the spawn place and rotation
// taken from the kind's entry in the shape table.
template <BrickKind KIND> class BrickOf : public Brick {
  public:
    // Puts the cells at the kind's spawn place; the grid is not touched.
    BrickOf(int rows, int columns);

    void setSpareA(int spare) override { spareA = spare; }
    void setValue(std::uint32_t newValue) override { value = newValue; }
    void setCell(int i, int index) override {
        if (i >= 0 && i < BRICK_CELL_COUNT) {
            cells[i] = index;
        }
    }
    void setSpareB(int spare) override { spareB = spare; }
    void setRotation(int state) override { rotation = state; }
    void setRows(int newRows) override { rows = newRows; }
    void setColumns(std::uint32_t newColumns) override { columns = newColumns; }
    void setFlag(bool newFlag) override { flag = newFlag; }
    int getSpareA() override { return spareA; }
    std::uint32_t getValue() override { return value; }
    // An entry other than 0 to 3 answers NO_CELL.
    int getCell(int i) override { return i >= 0 && i < BRICK_CELL_COUNT ? cells[i] : NO_CELL; }
    int getSpareB() override { return spareB; }
    int getRotation() override { return rotation; }
    int getRows() override { return rows; }
    std::uint32_t getColumns() override { return columns; }
    bool getFlag() override { return flag; }

    void rotate(int* grid) override;

  private:
    std::int32_t spareA = 0;
    std::uint32_t value;
    std::int32_t cells[BRICK_CELL_COUNT];
    std::int32_t spareB = 0;
    std::int32_t rotation;
    std::int32_t rows;
    std::uint32_t columns;
    bool flag;
};

extern template class BrickOf<BRICK_S>;
extern template class BrickOf<BRICK_I>;
extern template class BrickOf<BRICK_O>;
extern template class BrickOf<BRICK_Z>;
extern template class BrickOf<BRICK_T>;
extern template class BrickOf<BRICK_L>;
extern template class BrickOf<BRICK_J>;

class SBrick final : public BrickOf<BRICK_S> {
  public:
    using BrickOf::BrickOf;
};

class IBrick final : public BrickOf<BRICK_I> {
  public:
    using BrickOf::BrickOf;
};

// Square: rotating it does nothing at all.
class OBrick final : public BrickOf<BRICK_O> {
  public:
    using BrickOf::BrickOf;
};

class ZBrick final : public BrickOf<BRICK_Z> {
  public:
    using BrickOf::BrickOf;
};

class TBrick final : public BrickOf<BRICK_T> {
  public:
    using BrickOf::BrickOf;
};

class LBrick final : public BrickOf<BRICK_L> {
  public:
    using BrickOf::BrickOf;
};

class JBrick final : public BrickOf<BRICK_J> {
  public:
    using BrickOf::BrickOf;
};

// The brick of a kind for a grid of rows x columns, or nullptr for a kind
// outside 0 to 6.
std::unique_ptr<Brick> createBrick(int kind, int rows, int columns);
