// The scripted player's choice of where a brick goes: every rotation and column
// the brick can reach from its spawn place is dropped on a copy of the settled
// cells and scored. Knows the game's grid and brick shapes, nothing of keys.
#pragma once

#include "game/brick.h"

#include <vector>

// The settled cells only: true where a brick cannot go (settled cell or wall).
struct Field {
    int rows = 0;
    int columns = 0;
    std::vector<bool> blocked;

    bool isBlocked(int row, int column) const;
    // The game's grid of cell codes; the falling brick's cells count as empty.
    static Field fromGrid(const int* grid, int rows, int columns);
};

// Where a brick is: its kind, rotation state and pivot cell.
struct BrickPlace {
    BrickKind kind = BRICK_I;
    int rotation = 0;
    int row = 0;
    int column = 0;
};

enum class PlayStyle {
    Clear, // clear rows whenever it pays
    Well,  // keep the rightmost column empty for an upright I and a four-row clear
};

struct Placement {
    bool found = false;
    int rotation = 0;
    int column = 0; // of the pivot
    int rowsCleared = 0;
};

// The brick's place as it spawns on a grid of the given width.
BrickPlace spawnPlace(BrickKind kind, int columns);

// The brick's place read from the falling brick; false if its cells match no
// state of any kind.
bool readPlace(Brick& brick, int columns, BrickPlace& place);

// Whether the brick fits there on the field.
bool fits(const Field& field, const BrickPlace& place);

// The best placement for a brick at its spawn place.
Placement choosePlacement(const Field& field, BrickKind kind, PlayStyle style);

// Settles the brick at the placement on the field and removes the full rows the
// way the game does (the top row keeps its cells); the number of rows removed.
int settle(Field& field, BrickKind kind, const Placement& placement);
