#include "game/brick.h"

#include "game/board.h"
#include "platform/key_guard.h"
#include "sound/sound.h"

std::uint32_t lastBrickKeyTime = 0;

namespace {

// Offsets (row, column) from the pivot, pivot second. Each listed state is the
// previous one turned; the state after the last is state 0 again.
// clang-format off
const BrickShape BRICK_SHAPES[BRICK_KIND_COUNT] = {
    // value, pivot row, pivot column from the middle, states
    {CELL_FALLING_A, 1, -1, 2, {  // S, starts upright
        {{-1, 0}, {0, 0}, {0, 1}, {1, 1}},
        {{0, -1}, {0, 0}, {-1, 0}, {-1, 1}}}},
    {CELL_FALLING_B, 0, -1, 2, {  // I, starts flat
        {{0, -1}, {0, 0}, {0, 1}, {0, 2}},
        {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}},
    {CELL_FALLING_B, 0, 0, 1, {   // O
        {{0, -1}, {0, 0}, {1, -1}, {1, 0}}}},
    {CELL_FALLING_A, 1, -1, 2, {  // Z, starts upright
        {{-1, 1}, {0, 0}, {0, 1}, {1, 0}},
        {{-1, 0}, {0, 0}, {-1, -1}, {0, 1}}}},
    {CELL_FALLING_A, 1, 0, 4, {   // T, a quarter turn clockwise per state
        {{-1, 0}, {0, 0}, {0, 1}, {0, -1}},
        {{-1, 0}, {0, 0}, {1, 0}, {0, 1}},
        {{1, 0}, {0, 0}, {0, 1}, {0, -1}},
        {{-1, 0}, {0, 0}, {1, 0}, {0, -1}}}},
    {CELL_FALLING_A, 1, 0, 4, {   // L
        {{0, -1}, {0, 0}, {0, 1}, {-1, 1}},
        {{-1, 0}, {0, 0}, {1, 0}, {1, 1}},
        {{0, 1}, {0, 0}, {0, -1}, {1, -1}},
        {{1, 0}, {0, 0}, {-1, 0}, {-1, -1}}}},
    {CELL_FALLING_A, 1, 0, 4, {   // J
        {{-1, -1}, {0, 0}, {0, 1}, {0, -1}},
        {{-1, 0}, {0, 0}, {1, 0}, {-1, 1}},
        {{0, 1}, {0, 0}, {0, -1}, {1, 1}},
        {{1, 0}, {0, 0}, {-1, 0}, {1, -1}}}},
};
// clang-format on

bool containsOffset(const CellOffset (&shape)[BRICK_CELL_COUNT], CellOffset offset) {
    for (const CellOffset& cell : shape) {
        if (cell.row == offset.row && cell.column == offset.column) {
            return true;
        }
    }
    return false;
}

// Accepts a held key once its guard has passed since the last accepted brick key.
// The stamp is renewed before the action is tried, so a blocked action still
// uses up the turn.
bool acceptKey(int virtualKey, std::uint32_t guardMs) {
    return KeyGuard(lastBrickKeyTime, guardMs).accept(virtualKey);
}

} // namespace

const BrickShape& brickShape(BrickKind kind) {
    return BRICK_SHAPES[kind];
}

bool Brick::isInside(int index) {
    return index >= 0 && index < getRows() * static_cast<int>(getColumns());
}

int Brick::neighbour(int index, int rowOffset, int columnOffset) {
    if (!isInside(index)) {
        return NO_CELL;
    }
    const int columns = static_cast<int>(getColumns());
    const int row = index / columns + rowOffset;
    const int column = index % columns + columnOffset;
    if (row < 0 || row >= getRows() || column < 0 || column >= columns) {
        return NO_CELL;
    }
    return row * columns + column;
}

void Brick::stamp(int* grid) {
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        if (isInside(getCell(i))) {
            grid[getCell(i)] = static_cast<int>(getValue());
        }
    }
}

void Brick::fall(int* grid) {
    int below[BRICK_CELL_COUNT];
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        below[i] = neighbour(getCell(i), 1, 0);
        if (below[i] == NO_CELL) {
            return;
        }
    }
    moveCellsTo(grid, below);
}

bool Brick::isResting(int* grid) {
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        const int below = neighbour(getCell(i), 1, 0);
        if (below == NO_CELL || isSettledOrWall(grid[below])) {
            return true;
        }
    }
    return false;
}

void Brick::move(int* grid, int rowOffset, int columnOffset) {
    int target[BRICK_CELL_COUNT];
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        target[i] = neighbour(getCell(i), rowOffset, columnOffset);
        if (target[i] == NO_CELL || isSettledOrWall(grid[target[i]])) {
            return;
        }
    }
    moveCellsTo(grid, target);
}

void Brick::moveCellsTo(int* grid, const int (&target)[BRICK_CELL_COUNT]) {
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        grid[getCell(i)] = CELL_EMPTY;
    }
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        setCell(i, target[i]);
    }
    stamp(grid);
}

void Brick::cycleValue() {
    std::uint32_t next = getValue() + 1;
    if (next > static_cast<std::uint32_t>(CELL_FALLING_C)) {
        next = CELL_FALLING_A;
    }
    setValue(next);
}

void Brick::handleKeys(int* grid) {
    // Each key is examined on its own; an accepted key renews the shared stamp,
    // which is what keeps the later keys of the same call from acting.
    if (acceptKey(VK_SPACE, BRICK_KEY_GUARD_MS)) {
        cycleValue();
    }
    if (acceptKey(VK_LEFT, BRICK_KEY_GUARD_MS)) {
        move(grid, 0, -1);
    }
    if (acceptKey(VK_RIGHT, BRICK_KEY_GUARD_MS)) {
        move(grid, 0, 1);
    }
    if (acceptKey(VK_DOWN, BRICK_KEY_GUARD_MS)) {
        move(grid, 1, 0);
    }
    if (acceptKey(VK_MENU, ROTATE_KEY_GUARD_MS)) {
        rotate(grid);
    }
}

void Brick::turn(int* grid, const BrickShape& shape) {
    const int state = getRotation();
    if (shape.stateCount < 2 || state < 0 || state >= shape.stateCount) {
        return;
    }
    const int nextState = (state + 1) % shape.stateCount;
    const CellOffset(&from)[BRICK_CELL_COUNT] = shape.states[state];
    const CellOffset(&to)[BRICK_CELL_COUNT] = shape.states[nextState];
    const int pivot = getCell(PIVOT_CELL);

    // Only the entering cells are tested: the others are the brick's own. A
    // target beyond the grid's edge (an I turning upright in row 0) counts as
    // occupied.
    int target[BRICK_CELL_COUNT];
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        target[i] = neighbour(pivot, to[i].row, to[i].column);
        if (target[i] == NO_CELL) {
            return;
        }
        if (!containsOffset(from, to[i]) && grid[target[i]] != CELL_EMPTY) {
            return;
        }
    }
    for (const CellOffset& offset : from) {
        if (!containsOffset(to, offset)) {
            const int leaving = neighbour(pivot, offset.row, offset.column);
            if (leaving != NO_CELL) {
                grid[leaving] = CELL_EMPTY;
            }
        }
    }
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        setCell(i, target[i]);
    }
    setRotation(nextState);
    brickRotateSound.play();
}

template <BrickKind KIND>
BrickOf<KIND>::BrickOf(int rows, int columns)
    : value(brickShape(KIND).startValue), rotation(0), rows(rows),
      columns(static_cast<std::uint32_t>(columns)), flag(true) {
    const BrickShape& shape = brickShape(KIND);
    const int pivotRow = shape.pivotRow;
    const int pivotColumn = columns / 2 + shape.pivotColumnFromMiddle;
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        const CellOffset& offset = shape.states[0][i];
        cells[i] = (pivotRow + offset.row) * columns + pivotColumn + offset.column;
    }
}

template <BrickKind KIND> void BrickOf<KIND>::rotate(int* grid) {
    turn(grid, brickShape(KIND));
}

template class BrickOf<BRICK_S>;
template class BrickOf<BRICK_I>;
template class BrickOf<BRICK_O>;
template class BrickOf<BRICK_Z>;
template class BrickOf<BRICK_T>;
template class BrickOf<BRICK_L>;
template class BrickOf<BRICK_J>;

std::unique_ptr<Brick> createBrick(int kind, int rows, int columns) {
    switch (kind) {
    case BRICK_S:
        return std::make_unique<SBrick>(rows, columns);
    case BRICK_I:
        return std::make_unique<IBrick>(rows, columns);
    case BRICK_O:
        return std::make_unique<OBrick>(rows, columns);
    case BRICK_Z:
        return std::make_unique<ZBrick>(rows, columns);
    case BRICK_T:
        return std::make_unique<TBrick>(rows, columns);
    case BRICK_L:
        return std::make_unique<LBrick>(rows, columns);
    case BRICK_J:
        return std::make_unique<JBrick>(rows, columns);
    default:
        return nullptr;
    }
}
