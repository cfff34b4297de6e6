/*
 * Searches the landings a brick can reach and scores the field each one leaves. For each rotation
 * and column, choosePlacement walks a brick from its spawn place with reach, then has settle
 * repeat that walk on a copy of the field, mark the cells and remove full rows, and worth turns
 * the result into one number. A placement therefore needs only a rotation and a pivot column; the
 * row comes from replaying the same moves on the same field. Grids are row-major, with a wall
 * column on each side and a floor row at the bottom, which is why the inner loops run from column
 * 1 to columns - 2 and stop before the last row.
 */
#include "placement.h"

#include "game/board.h"

#include <cstdlib>
#include <limits>

namespace {

// How much each feature of the field after a landing is worth. Holes are the
// costliest: a covered gap needs the rows above it cleared first.
constexpr int ROW_WORTH = 10;
// Clearing one row while leaving two holes scores 10 - 16 = -6 before heights and steps are
// counted.
constexpr int HOLE_COST = 8;
constexpr int HEIGHT_COST = 1;
constexpr int STEP_COST = 2;
// A rotation blocked at the spawn place (an I turning upright in the top row)
// is tried again after this many rows of falling.
constexpr int FALLS_BEFORE_TURNING = 2;
constexpr int ROWS_FOR_FOUR_CLEAR = 4;

int stateCount(BrickKind kind) {
    return brickShape(kind).stateCount;
}

// The column heights of the inner columns (walls excluded), from the bottom wall.
std::vector<int> columnHeights(const Field& field) {
    std::vector<int> heights;
    for (int column = 1; column < field.columns - 1; ++column) {
        int height = 0;
        // Scanning from the top, the first blocked cell sets the height. A cell just above the
        // floor, in row rows - 2, gives 1; an empty column stays 0.
        for (int row = 0; row < field.rows - 1; ++row) {
            if (field.isBlocked(row, column)) {
                height = field.rows - 1 - row;
                break;
            }
        }
        heights.push_back(height);
    }
    return heights;
}

// A hole is an empty cell with a blocked cell anywhere above it in its column, so one overhang
// above three empty cells counts three.
int holeCount(const Field& field) {
    int holes = 0;
    for (int column = 1; column < field.columns - 1; ++column) {
        bool covered = false;
        for (int row = 0; row < field.rows - 1; ++row) {
            if (field.isBlocked(row, column)) {
                covered = true;
            } else if (covered) {
                ++holes;
            }
        }
    }
    return holes;
}

// Worth of the field after a landing; `scoredColumns` inner columns from the
// left count (the well, kept empty, does not).
int worth(const Field& field, int rowsCleared, int scoredColumns) {
    const std::vector<int> heights = columnHeights(field);
    int total = 0;
    int steps = 0;
    for (int i = 0; i < scoredColumns; ++i) {
        total += heights[i];
        if (i > 0) {
            steps += std::abs(heights[i] - heights[i - 1]);
        }
    }
    // Holes are counted over all inner columns, even when scoredColumns leaves the last one out of
    // the heights and steps.
    return rowsCleared * ROW_WORTH - holeCount(field) * HOLE_COST - total * HEIGHT_COST -
           steps * STEP_COST;
}

// Follows the keys the player presses: turns (waiting for a fall when the turn
// is blocked), slides to the column, then drops. False when a step is blocked.
bool reach(const Field& field, BrickPlace& place, int rotation, int column) {
    // Adding the state count keeps the difference from going negative: from state 3 to state 0 of
    // four, (0 - 3 + 4) % 4 = 1 turn.
    const int turns = (rotation - place.rotation + stateCount(place.kind)) % stateCount(place.kind);
    for (int i = 0; i < turns; ++i) {
        BrickPlace turned = place;
        turned.rotation = (place.rotation + 1) % stateCount(place.kind);
        // The allowance of falls starts afresh for each turn. On failure place may already have
        // moved, so callers must not use it.
        int falls = 0;
        while (!fits(field, turned)) {
            BrickPlace lower = place;
            ++lower.row;
            if (falls == FALLS_BEFORE_TURNING || !fits(field, lower)) {
                return false;
            }
            place = lower;
            // The turned brick must follow the fall, or the same blocked position would be tested
            // again.
            turned.row = place.row;
            ++falls;
        }
        place = turned;
    }
    // Sliding happens at the height where the turns ended, before the drop, so gaps that need a
    // sideways move under an overhang are not found.
    while (place.column != column) {
        BrickPlace beside = place;
        beside.column += column > place.column ? 1 : -1;
        if (!fits(field, beside)) {
            return false;
        }
        place = beside;
    }
    // The row is raised before each test, so place keeps the last row that fitted. Rows past the
    // grid count as blocked, which ends the drop.
    for (BrickPlace lower = place; ++lower.row, fits(field, lower);) {
        place = lower;
    }
    return true;
}

bool touchesColumn(const BrickPlace& place, int column) {
    for (const CellOffset& offset : brickShape(place.kind).states[place.rotation]) {
        if (place.column + offset.column == column) {
            return true;
        }
    }
    return false;
}

} // namespace

// Cells outside the grid are blocked on every side, the top included, so a turn that would reach
// above row 0 does not fit.
bool Field::isBlocked(int row, int column) const {
    if (row < 0 || row >= rows || column < 0 || column >= columns) {
        return true;
    }
    return blocked[static_cast<std::size_t>(row * columns + column)];
}

Field Field::fromGrid(const int* grid, int rows, int columns) {
    Field field;
    field.rows = rows;
    field.columns = columns;
    for (int i = 0; i < rows * columns; ++i) {
        field.blocked.push_back(isSettledOrWall(grid[i]));
    }
    return field;
}

BrickPlace spawnPlace(BrickKind kind, int columns) {
    const BrickShape& shape = brickShape(kind);
    return {kind, 0, shape.pivotRow, columns / 2 + shape.pivotColumnFromMiddle};
}

// Brick cells are grid indices, compared in order with the pivot plus each offset. With 12 columns
// and pivot 30, an offset of one row down and one column left must be 30 + 12 - 1 = 41, and the
// pivot splits into row 2, column 6. place is written only on a match.
bool readPlace(Brick& brick, int columns, BrickPlace& place) {
    const int pivot = brick.getCell(PIVOT_CELL);
    const int rotation = brick.getRotation();
    if (pivot < 0 || rotation < 0 || rotation >= MAX_ROTATION_STATES) {
        return false;
    }
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        const BrickShape& shape = brickShape(static_cast<BrickKind>(kind));
        if (rotation >= shape.stateCount) {
            continue;
        }
        bool same = true;
        for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
            const CellOffset& offset = shape.states[rotation][i];
            same = same && brick.getCell(i) == pivot + offset.row * columns + offset.column;
        }
        if (same) {
            place = {static_cast<BrickKind>(kind), rotation, pivot / columns, pivot % columns};
            return true;
        }
    }
    return false;
}

bool fits(const Field& field, const BrickPlace& place) {
    for (const CellOffset& offset : brickShape(place.kind).states[place.rotation]) {
        if (field.isBlocked(place.row + offset.row, place.column + offset.column)) {
            return false;
        }
    }
    return true;
}

Placement choosePlacement(const Field& field, BrickKind kind, PlayStyle style) {
    const int wellColumn = field.columns - 2;
    // With 12 columns there are 10 inner ones, of which the Well style scores 9.
    const int scoredColumns = field.columns - 2 - (style == PlayStyle::Well ? 1 : 0);
    Placement best;
    int bestWorth = std::numeric_limits<int>::min();
    for (int rotation = 0; rotation < stateCount(kind); ++rotation) {
        for (int column = 0; column < field.columns; ++column) {
            BrickPlace place = spawnPlace(kind, field.columns);
            if (!fits(field, place) || !reach(field, place, rotation, column)) {
                continue;
            }
            const Placement candidate{true, rotation, column, 0};
            Field after = field;
            const int cleared = settle(after, kind, candidate);
            // After reach, place holds the landing position, so this tests the cells where the
            // brick comes to rest.
            if (style == PlayStyle::Well && touchesColumn(place, wellColumn) &&
                cleared < ROWS_FOR_FOUR_CLEAR) {
                continue;
            }
            const int candidateWorth = worth(after, cleared, scoredColumns);
            // The strict comparison keeps the first of equal candidates, the lowest rotation and
            // then the lowest column. If none qualifies, best is returned with found still false.
            if (candidateWorth > bestWorth) {
                bestWorth = candidateWorth;
                best = candidate;
                best.rowsCleared = cleared;
            }
        }
    }
    return best;
}

// An unreachable placement leaves the field untouched and returns 0, the same value as a landing
// that clears nothing.
int settle(Field& field, BrickKind kind, const Placement& placement) {
    BrickPlace place = spawnPlace(kind, field.columns);
    if (!reach(field, place, placement.rotation, placement.column)) {
        return 0;
    }
    for (const CellOffset& offset : brickShape(kind).states[place.rotation]) {
        field.blocked[static_cast<std::size_t>((place.row + offset.row) * field.columns +
                                               place.column + offset.column)] = true;
    }
    int cleared = 0;
    for (int row = field.rows - 2; row >= 0;) {
        bool full = true;
        for (int column = 1; column < field.columns - 1; ++column) {
            full = full && field.isBlocked(row, column);
        }
        // The row index moves up only past a row that is not full. After a removal the same index
        // holds the row from above, which may be full too.
        if (!full) {
            --row;
            continue;
        }
        // As the game does: each row above moves down one, the top row stays.
        for (int above = row; above > 0; --above) {
            // Copying starts at the removed row and goes upwards, so each row is read before it is
            // overwritten.
            for (int column = 1; column < field.columns - 1; ++column) {
                field.blocked[static_cast<std::size_t>(above * field.columns + column)] =
                    field.isBlocked(above - 1, column);
            }
        }
        ++cleared;
    }
    return cleared;
}
