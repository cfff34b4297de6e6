/*
 * Checks how bricks are created, turn, rest, fall, move and answer held keys, using a real grid
 * and a fake clock, keyboard and sound device. A brick keeps its cells as indexes into the grid
 * while the grid holds a code for each of them, so the tests look at both sides: placesOf() reads
 * the brick and fallingPlaces() reads the grid. The two agree again after a turn only once the
 * brick is stamped. Refused actions are checked by comparing whole Snapshots taken before and
 * after. The key guards count from the global lastBrickKeyTime, which outlives a brick, so tests
 * that depend on it set it first.
 */
#include "game/board.h"
#include "game/brick.h"
#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/fake_sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace {

constexpr int ROWS = 21;
constexpr int COLUMNS = 12;
// Two side walls of 21 cells and the 10 floor cells between them: 42 + 10 = 52. There is no wall
// along the top, where bricks spawn. A brick that overwrote a wall would lower the count.
constexpr int WALL_CELLS = 52;
constexpr int LEFTMOST_COLUMN = 1;
constexpr int RIGHTMOST_COLUMN = COLUMNS - 2;
constexpr int LOWEST_PLAYABLE_ROW = ROWS - 2;
// Room for every shape offset beyond either end of the array.
constexpr int GUARD_CELLS = 3 * COLUMNS;
// A pivot place far from every wall.
constexpr int OPEN_ROW = 10;
constexpr int OPEN_COLUMN = 5;
constexpr std::uint32_t START_TIME = 1000;
constexpr std::uint32_t POLL_STEP_MS = 10;
constexpr std::uint32_t HOLD_MS = 2000;
const char* const ROTATE_SOUND = "brickRotate.wav";

// createBrick() hands out bricks as std::unique_ptr<Brick>, so they are deleted through the base
// class, which is only defined behaviour with a virtual destructor.
static_assert(std::is_abstract_v<Brick>);
static_assert(std::has_virtual_destructor_v<Brick>);

using Place = std::pair<int, int>; // (row, column)

// A concrete board whose grid is the bricks' array. The array sits between two
// stretches of empty guard cells: a brick that looked past either end would see
// an empty cell there, and a write there is caught by guardIntact().
class Playfield : public Board {
  public:
    // The sizes are set and the storage allocated before initWalls(), which needs both. Passing
    // false leaves every cell empty, so that only a brick's own check of the array's edge can stop
    // it.
    explicit Playfield(bool walled = true) {
        setRows(ROWS);
        setColumns(COLUMNS);
        allocateGrid(ROWS * COLUMNS);
        if (walled) {
            initWalls();
        }
    }

    bool step() override { return false; }
    void setRows(int value) override { rows = value; }
    int getRows() override { return rows; }
    void setColumns(int value) override { columns = value; }
    int getColumns() override { return columns; }
    void setNextKind(int) override {}
    int getNextKind() override { return 0; }
    void setFallInterval(int) override {}
    int getFallInterval() override { return 0; }
    void setScore(int) override {}
    int getScore() override { return 0; }
    int getCellValue(int index) override { return getGrid()[index]; }
    void setCellValue(int index, int code) override { getGrid()[index] = code; }
    // Index 0 of the grid is storage[36], and the whole storage is 252 + 72 = 324 cells. An index
    // of -7 therefore still lands in real memory, in the leading guard. A new allocateGrid() call
    // may move the storage, so a pointer taken earlier must not be kept across it.
    int* getGrid() override { return storage.data() + GUARD_CELLS; }
    void allocateGrid(int cellCount) override {
        storage.assign(cellCount + 2 * GUARD_CELLS, CELL_EMPTY);
    }
    void spawn(int) override {}

    int& at(Place place) { return getGrid()[place.first * columns + place.second]; }
    std::vector<int> cells() { return std::vector<int>(getGrid(), getGrid() + rows * columns); }

    bool guardIntact() const {
        const auto isEmpty = [](int code) { return code == CELL_EMPTY; };
        return std::all_of(storage.begin(), storage.begin() + GUARD_CELLS, isEmpty) &&
               std::all_of(storage.end() - GUARD_CELLS, storage.end(), isEmpty);
    }

  private:
    int rows = 0;
    int columns = 0;
    std::vector<int> storage;
};

// indexOf() and placeOf() undo each other for cells inside the grid: (10, 5) is 10 * 12 + 5 = 125,
// and 125 gives row 10, column 5. Both assume the 12-column width, so a brick made for another
// width has to be checked by its raw indexes.
int indexOf(Place place) {
    return place.first * COLUMNS + place.second;
}
Place placeOf(int index) {
    return {index / COLUMNS, index % COLUMNS};
}

std::set<Place> placesOf(Brick& brick) {
    // A set makes the order of the cells irrelevant. It also drops duplicates, so a brick with two
    // cells in one place yields fewer than four places and fails a comparison with a full shape.
    std::set<Place> places;
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        places.insert(placeOf(brick.getCell(i)));
    }
    return places;
}

Place pivotOf(Brick& brick) {
    return placeOf(brick.getCell(PIVOT_CELL));
}

// The brick's cells as offsets from its pivot.
std::set<Place> shapeOf(Brick& brick) {
    // A T at its spawn place has its pivot at (1, 6) and an arm at (1, 5), which becomes the
    // offset (0, -1). Offsets stay the same wherever the brick stands, so one picture serves for
    // every place.
    const Place pivot = pivotOf(brick);
    std::set<Place> shape;
    for (const Place& place : placesOf(brick)) {
        shape.insert({place.first - pivot.first, place.second - pivot.second});
    }
    return shape;
}

// Offsets from P of the '#' and 'P' marks in a picture like "#./P#/.#"
// (rows top to bottom, separated by '/').
std::set<Place> shapeOf(const std::string& picture) {
    // The marks are collected first and made relative afterwards, because a '#' can come before
    // the 'P' in the picture. In "#./P#/.#" the marks are (0,0), (1,0), (1,1) and (2,1) with the
    // pivot at (1,0), which gives the offsets (-1,0), (0,0), (0,1) and (1,1).
    std::vector<Place> marks;
    Place pivot{0, 0};
    int row = 0;
    int column = 0;
    for (const char mark : picture) {
        if (mark == '/') {
            ++row;
            column = 0;
            continue;
        }
        if (mark == 'P') {
            pivot = {row, column};
        }
        if (mark == 'P' || mark == '#') {
            marks.push_back({row, column});
        }
        ++column;
    }
    std::set<Place> shape;
    for (const Place& mark : marks) {
        shape.insert({mark.first - pivot.first, mark.second - pivot.second});
    }
    return shape;
}

// Places of the grid that hold a falling-brick code.
std::set<Place> fallingPlaces(Playfield& field) {
    std::set<Place> places;
    const std::vector<int> cells = field.cells();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        // The three falling codes are consecutive, so a range test covers them whatever value the
        // brick currently has. Settled cells and walls lie outside the range.
        if (cells[i] >= CELL_FALLING_A && cells[i] <= CELL_FALLING_C) {
            places.insert(placeOf(i));
        }
    }
    return places;
}

int wallCount(Playfield& field) {
    const std::vector<int> cells = field.cells();
    return static_cast<int>(std::count(cells.begin(), cells.end(), CELL_WALL));
}

// Moves the brick (keeping its shape) so that its pivot is at the place, and
// stamps it there.
void placeAt(Brick& brick, Playfield& field, Place pivot) {
    // One index shift moves all four cells alike: from pivot (1, 6), index 18, to (10, 5), index
    // 125, it is 107. The shape holds only if the target leaves room on both sides, since a cell
    // pushed past the end of a row would wrap into the next one.
    const int shift = indexOf(pivot) - brick.getCell(PIVOT_CELL);
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        const int cell = brick.getCell(i);
        if (cell >= 0 && cell < ROWS * COLUMNS) {
            field.getGrid()[cell] = CELL_EMPTY;
        }
        brick.setCell(i, cell + shift);
    }
    // The stamp waits until all the old cells are emptied. Done cell by cell, a new cell that
    // overlaps an old one could be erased again by a later step of the loop.
    brick.stamp(field.getGrid());
}

// Turns the brick in the open field until it is in the given state.
void turnTo(Brick& brick, Playfield& field, int state) {
    placeAt(brick, field, {OPEN_ROW, OPEN_COLUMN});
    // The limit on turns ends the loop when the brick refuses to turn, and the assertion below
    // then reports it. The brick stays at the open place afterwards, so callers move it to where
    // they need it. Each turn also plays the rotate sound, which a caller that counts sounds must
    // clear or include.
    for (int turn = 0; turn < MAX_ROTATION_STATES && brick.getRotation() != state; ++turn) {
        brick.rotate(field.getGrid());
        brick.stamp(field.getGrid());
    }
    ASSERT_EQ(brick.getRotation(), state) << "cannot turn in the open field";
}

// Everything a refused action must leave as it was.
struct Snapshot {
    std::vector<int> grid;
    // Kept in the brick's own cell order, unlike placesOf(), so even a mere reordering of the
    // cells counts as a change.
    std::vector<int> cells;
    int rotation;
    std::uint32_t value;
    bool operator==(const Snapshot& other) const {
        return grid == other.grid && cells == other.cells && rotation == other.rotation &&
               value == other.value;
    }
};

Snapshot snapshot(Brick& brick, Playfield& field) {
    std::vector<int> cells;
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        cells.push_back(brick.getCell(i));
    }
    return {field.cells(), cells, brick.getRotation(), brick.getValue()};
}

class BrickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakePlatform::reset();
        fakeSound::clearPlays();
        // lastBrickKeyTime is global and would carry over from the test before. With it at 0 and
        // the clock at 1000, the guards have long passed and the first key of a test is accepted
        // at once.
        lastBrickKeyTime = 0;
        fakePlatform::setTime(START_TIME);
    }

    void TearDown() override {
        // Covers only the fixture's own field. A Playfield that a test creates for itself is
        // checked only where that test calls guardIntact().
        EXPECT_TRUE(field.guardIntact()) << "something was written outside the grid";
    }

    std::unique_ptr<Brick> make(int kind) {
        std::unique_ptr<Brick> brick = createBrick(kind, ROWS, COLUMNS);
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded here and the null pointer still goes back to the caller.
        EXPECT_NE(brick, nullptr) << "kind " << kind;
        return brick;
    }

    // One step of the game's key handling: the keys, then the stamp that follows.
    void pollKeys(Brick& brick) {
        brick.handleKeys(field.getGrid());
        // A turn takes the left cells out of the grid but does not write the entered ones, so
        // without this stamp the grid would show an incomplete brick.
        brick.stamp(field.getGrid());
    }

    Playfield field;
};

// ---------------------------------------------------------------- creation

TEST_F(BrickTest, EveryKindStartsAtItsSpawnPlace) {
    struct Case {
        int kind;
        std::type_index type;
        std::uint32_t value;
        Place pivot;
        std::set<Place> cells;
    };
    const Case cases[] = {
        {BRICK_S, typeid(SBrick), 4, {1, 5}, {{0, 5}, {1, 5}, {1, 6}, {2, 6}}},
        {BRICK_I, typeid(IBrick), 5, {0, 5}, {{0, 4}, {0, 5}, {0, 6}, {0, 7}}},
        {BRICK_O, typeid(OBrick), 5, {0, 6}, {{0, 5}, {0, 6}, {1, 5}, {1, 6}}},
        {BRICK_Z, typeid(ZBrick), 4, {1, 5}, {{0, 6}, {1, 5}, {1, 6}, {2, 5}}},
        {BRICK_T, typeid(TBrick), 4, {1, 6}, {{0, 6}, {1, 6}, {1, 7}, {1, 5}}},
        {BRICK_L, typeid(LBrick), 4, {1, 6}, {{1, 5}, {1, 6}, {1, 7}, {0, 7}}},
        {BRICK_J, typeid(JBrick), 4, {1, 6}, {{0, 5}, {1, 6}, {1, 7}, {1, 5}}},
    };
    const std::vector<int> emptyField = field.cells();
    for (const Case& c : cases) {
        const std::unique_ptr<Brick> brick = make(c.kind);
        ASSERT_NE(brick, nullptr);
        // Dereferencing the pointer makes typeid look at the object itself, so this sees the
        // concrete class and not Brick.
        EXPECT_EQ(std::type_index(typeid(*brick)), c.type) << "kind " << c.kind;
        EXPECT_EQ(brick->getValue(), c.value) << "kind " << c.kind;
        EXPECT_EQ(pivotOf(*brick), c.pivot) << "kind " << c.kind;
        EXPECT_EQ(placesOf(*brick), c.cells) << "kind " << c.kind;
        EXPECT_EQ(brick->getRotation(), 0);
        EXPECT_TRUE(brick->getFlag());
        EXPECT_EQ(brick->getRows(), ROWS);
        EXPECT_EQ(brick->getColumns(), static_cast<std::uint32_t>(COLUMNS));
        EXPECT_EQ(field.cells(), emptyField) << "creating a brick must not touch the grid";
    }
}

TEST_F(BrickTest, NoBrickForAnUnknownKind) {
    // Valid kinds run from 0 to BRICK_KIND_COUNT - 1, so these two calls try the nearest value on
    // either side of the range.
    EXPECT_EQ(createBrick(-1, ROWS, COLUMNS), nullptr);
    EXPECT_EQ(createBrick(BRICK_KIND_COUNT, ROWS, COLUMNS), nullptr);
}

TEST_F(BrickTest, SpawnPlaceFollowsTheWidth) {
    constexpr int WIDE = 20;
    const std::unique_ptr<Brick> brick = createBrick(BRICK_T, ROWS, WIDE);
    // Row 1 and the middle column give 20 + 10 = 30, where the usual width of 12 gives 12 + 6 =
    // 18. The index is compared directly because placeOf() divides by COLUMNS.
    EXPECT_EQ(brick->getCell(PIVOT_CELL), 1 * WIDE + WIDE / 2);
    EXPECT_EQ(brick->getColumns(), static_cast<std::uint32_t>(WIDE));
}

// ---------------------------------------------------------------- rotation

TEST_F(BrickTest, EveryRotationStateHasItsShapeAndTheLastTurnsBackToTheFirst) {
    struct Case {
        int kind;
        std::vector<std::string> states;
    };
    const Case cases[] = {
        {BRICK_S, {"#./P#/.#", ".##/#P."}},
        {BRICK_I, {"#P##", "#/P/#/#"}},
        {BRICK_O, {"#P/##"}},
        {BRICK_Z, {".#/P#/#.", "##./.P#"}},
        {BRICK_T, {".#./#P#", "#./P#/#.", "#P#/.#.", ".#/#P/.#"}},
        {BRICK_L, {"..#/#P#", "#./P./##", "#P#/#..", "##/.P/.#"}},
        {BRICK_J, {"#../#P#", "##/P./#.", "#P#/..#", ".#/.P/##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // A fresh grid for each kind keeps the falling cells of the previous brick out of
        // fallingPlaces().
        Playfield open;
        fakeSound::clearPlays();
        const std::unique_ptr<Brick> brick = make(c.kind);
        placeAt(*brick, open, {OPEN_ROW, OPEN_COLUMN});
        const int stateCount = static_cast<int>(c.states.size());

        // One pass more than there are states: the last pass checks that the brick is back in
        // state 0 with its first shape, then breaks off before another turn. A T is thus looked at
        // five times and turned four times.
        for (int turn = 0; turn <= stateCount; ++turn) {
            const int state = turn % stateCount;
            EXPECT_EQ(brick->getRotation(), state);
            EXPECT_EQ(shapeOf(*brick), shapeOf(c.states[state])) << "state " << state;
            EXPECT_EQ(fallingPlaces(open), placesOf(*brick)) << "state " << state;
            if (turn == stateCount) {
                break;
            }
            const std::set<Place> before = placesOf(*brick);
            brick->rotate(open.getGrid());
            EXPECT_EQ(pivotOf(*brick), Place(OPEN_ROW, OPEN_COLUMN)) << "the pivot never moves";
            // Until the next stamp the grid holds only the cells both states share.
            std::set<Place> shared;
            // A T turning from state 0 at pivot (10, 5) leaves (10, 4) and enters (11, 5). Until
            // it is stamped, the grid holds only (9, 5), (10, 5) and (10, 6).
            for (const Place& place : placesOf(*brick)) {
                if (before.count(place) != 0) {
                    shared.insert(place);
                }
            }
            EXPECT_EQ(fallingPlaces(open), shared) << "after turning from state " << state;
            brick->stamp(open.getGrid());
        }
        // The single-state brick is asked to turn once in the loop but has nowhere to turn to, so
        // it must stay silent. The others play one sound for each accepted turn.
        const int expectedTurns = stateCount > 1 ? stateCount : 0;
        EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), expectedTurns);
        EXPECT_EQ(wallCount(open), WALL_CELLS);
        EXPECT_TRUE(open.guardIntact());
    }
}

TEST_F(BrickTest, RotationIsRefusedWhenAnEnteringCellIsTakenAndNothingChanges) {
    struct Case {
        const char* name;
        int kind;
        int state;
        Place pivot;
        std::vector<std::pair<Place, int>> blockers; // place, code
        bool turns;
    };
    // What matters is which cells a turn enters. A T in state 0 enters only the cell under its
    // pivot, so it turns with every other neighbour taken but not with that one. An S in state 0
    // at (10, 5) enters (9, 6) and (10, 4), and one taken cell is enough to refuse it. An upright
    // L in column 1 would enter column 0, and a J in state 3 in column 10 would enter column 11,
    // both of them walls.
    const Case cases[] = {
        {"T with a settled cell under its pivot", BRICK_T, 0, {10, 5}, {{{11, 5}, 1}}, false},
        {"T on the bottom wall", BRICK_T, 0, {LOWEST_PLAYABLE_ROW, 5}, {}, false},
        {"T boxed in everywhere but under its pivot",
         BRICK_T,
         0,
         {10, 5},
         {{{9, 4}, 1},
          {{9, 6}, 2},
          {{11, 4}, 3},
          {{11, 6}, 1},
          {{10, 3}, 2},
          {{10, 7}, 3},
          {{8, 5}, 1}},
         true},
        {"S with one entering cell settled", BRICK_S, 0, {10, 5}, {{{9, 6}, 3}}, false},
        {"Z with a stray falling code on an entering cell",
         BRICK_Z,
         0,
         {10, 5},
         {{{9, 4}, 6}},
         false},
        {"upright L against the left wall", BRICK_L, 1, {10, LEFTMOST_COLUMN}, {}, false},
        {"J against the right wall", BRICK_J, 3, {10, RIGHTMOST_COLUMN}, {}, false},
        {"L next to settled cells it does not enter",
         BRICK_L,
         1,
         {10, 5},
         {{{9, 4}, 2}, {{9, 6}, 2}, {{12, 5}, 2}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playfield walled;
        fakeSound::clearPlays();
        const std::unique_ptr<Brick> brick = make(c.kind);
        turnTo(*brick, walled, c.state);
        placeAt(*brick, walled, c.pivot);
        // The blockers go in after the brick has been turned and placed, so they cannot hinder the
        // setup, and before the snapshot, so that it includes them.
        for (const auto& [place, code] : c.blockers) {
            walled.at(place) = code;
        }
        const Snapshot before = snapshot(*brick, walled);
        // turnTo() may have played the sound while bringing the brick into its state. Clearing
        // here leaves only the turn under test to be counted.
        fakeSound::clearPlays();

        brick->rotate(walled.getGrid());

        if (c.turns) {
            // No wrap to 0 is needed, because the cases that turn start from state 0 or 1 of
            // bricks with four states.
            EXPECT_EQ(brick->getRotation(), c.state + 1);
            EXPECT_EQ(pivotOf(*brick), c.pivot);
            EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 1);
        } else {
            EXPECT_TRUE(snapshot(*brick, walled) == before);
            EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 0);
        }
        EXPECT_TRUE(walled.guardIntact());
    }
}

TEST_F(BrickTest, IBrickTurnsOnlyWhereItsWholeNewLineFitsInside) {
    const auto turnsAt = [](int state, Place pivot) {
        Playfield walled;
        IBrick brick(ROWS, COLUMNS);
        turnTo(brick, walled, state);
        placeAt(brick, walled, pivot);
        const Snapshot before = snapshot(brick, walled);
        brick.rotate(walled.getGrid());
        const bool turned = brick.getRotation() != state;
        EXPECT_TRUE(turned || snapshot(brick, walled) == before);
        EXPECT_TRUE(walled.guardIntact());
        return turned;
    };
    int expectedTurns = 0;
    for (int column = LEFTMOST_COLUMN; column <= RIGHTMOST_COLUMN; ++column) {
        const bool fits = column >= 2 && column <= 8;
        EXPECT_EQ(turnsAt(1, {OPEN_ROW, column}), fits) << "upright, pivot column " << column;
        expectedTurns += 1 + fits; // one turn to get upright in the open field
    }
    // Row 0 is the spawn row: turning upright there would reach above the grid.
    for (int row = 0; row <= LOWEST_PLAYABLE_ROW; ++row) {
        const bool fits = row >= 1 && row <= 17;
        EXPECT_EQ(turnsAt(0, {row, OPEN_COLUMN}), fits) << "flat, pivot row " << row;
        expectedTurns += fits;
    }
    // Nothing clears the sounds between the calls, so the total covers both loops: 10 turns to get
    // upright, 7 from upright to flat and 17 from flat to upright, 34 in all.
    EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), expectedTurns);
}

TEST_F(BrickTest, IBrickCannotTurnUprightAtItsSpawnPlace) {
    const std::unique_ptr<Brick> brick = make(BRICK_I);
    brick->stamp(field.getGrid());
    const Snapshot before = snapshot(*brick, field);
    // Upright at pivot (0, 5), the top cell would have index 5 - 12 = -7. That falls into the
    // guard and reads as empty, so a check of the cell's code alone would allow the turn.
    brick->rotate(field.getGrid());
    EXPECT_TRUE(snapshot(*brick, field) == before);
    EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 0);
}

TEST_F(BrickTest, OBrickNeverChangesWhenRotated) {
    const std::unique_ptr<Brick> brick = make(BRICK_O);
    const auto rotateAndExpectNothing = [&](const char* where) {
        const Snapshot before = snapshot(*brick, field);
        // One turn more than the largest number of states, so a change that a full cycle would
        // undo again still shows.
        for (int i = 0; i < MAX_ROTATION_STATES + 1; ++i) {
            brick->rotate(field.getGrid());
        }
        EXPECT_TRUE(snapshot(*brick, field) == before) << where;
        EXPECT_EQ(brick->getRotation(), 0) << where;
    };
    brick->stamp(field.getGrid());
    rotateAndExpectNothing("at the spawn place");
    placeAt(*brick, field, {OPEN_ROW, OPEN_COLUMN});
    rotateAndExpectNothing("in the open");
    // The square fills rows 18 and 19 of columns 1 and 2, in the corner of the left wall and the
    // floor. The loop then closes row 17 above it.
    placeAt(*brick, field, {LOWEST_PLAYABLE_ROW - 1, LEFTMOST_COLUMN + 1});
    for (int column = LEFTMOST_COLUMN; column <= RIGHTMOST_COLUMN; ++column) {
        if (field.at({LOWEST_PLAYABLE_ROW - 2, column}) == CELL_EMPTY) {
            field.at({LOWEST_PLAYABLE_ROW - 2, column}) = CELL_SETTLED_A;
        }
    }
    rotateAndExpectNothing("boxed in by walls and settled cells");
    EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 0);
}

// ---------------------------------------------------------------- resting, falling, moving

TEST_F(BrickTest, RestingSeesSettledCellsAndWallsButNotEmptyOrFallingCells) {
    struct Case {
        int code;
        bool rests;
    };
    const Case cases[] = {
        {CELL_EMPTY, false},     {CELL_SETTLED_A, true},  {CELL_SETTLED_B, true},
        {CELL_SETTLED_C, true},  {CELL_FALLING_A, false}, {CELL_FALLING_B, false},
        {CELL_FALLING_C, false}, {CELL_WALL, true},
    };
    for (const Case& c : cases) {
        Playfield walled;
        TBrick brick(ROWS, COLUMNS);
        // T in state 0: its top cell has the brick's own pivot below it.
        placeAt(brick, walled, {OPEN_ROW, OPEN_COLUMN});
        // This is the cell under the T's right arm, (11, 6). The cells under its pivot and left
        // arm stay empty, so this one code decides the result. It is written after placeAt(),
        // whose stamp would otherwise come later.
        walled.at({OPEN_ROW + 1, OPEN_COLUMN + 1}) = c.code;
        EXPECT_EQ(brick.isResting(walled.getGrid()), c.rests) << "code " << c.code << " below";
    }
}

TEST_F(BrickTest, ABrickSpawnedOntoSettledCellsRestsAtOnce) {
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        Playfield walled;
        const std::unique_ptr<Brick> brick = make(kind);
        EXPECT_FALSE(brick->isResting(walled.getGrid())) << "kind " << kind << " on an empty field";
        const std::set<Place> own = placesOf(*brick);
        for (const Place& place : own) {
            const Place below{place.first + 1, place.second};
            // Cells under another cell of the same brick are skipped. For a T this settles (2, 5),
            // (2, 6) and (2, 7) but not (1, 6), which is the T's own pivot and lies below its top
            // cell.
            if (own.count(below) == 0) {
                walled.at(below) = CELL_SETTLED_B;
            }
        }
        EXPECT_TRUE(brick->isResting(walled.getGrid())) << "kind " << kind << " on a stack";
    }
}

TEST_F(BrickTest, FallingKeepsFourCellsInTheGridDownToTheBottomWall) {
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        Playfield walled;
        const std::unique_ptr<Brick> brick = make(kind);
        brick->stamp(walled.getGrid());
        int falls = 0;
        // The longest way down is that of the flat I, 19 falls from row 0 to row 19, so the limit
        // of 21 is reached only by a brick that never comes to rest. No stamp is needed in the
        // loop because fall() writes the new cells itself.
        while (!brick->isResting(walled.getGrid()) && falls < ROWS) {
            const Place pivot = pivotOf(*brick);
            brick->fall(walled.getGrid());
            ++falls;
            EXPECT_EQ(pivotOf(*brick), Place(pivot.first + 1, pivot.second));
            EXPECT_EQ(fallingPlaces(walled), placesOf(*brick));
        }
        int lowestRow = 0;
        for (const Place& place : placesOf(*brick)) {
            lowestRow = std::max(lowestRow, place.first);
        }
        EXPECT_EQ(lowestRow, LOWEST_PLAYABLE_ROW);
        EXPECT_EQ(wallCount(walled), WALL_CELLS);
    }
}

// Holds one key and polls every guard interval until the brick stops moving.
void holdUntilStopped(Brick& brick, Playfield& field, int key) {
    // A key still held from an earlier call could be taken first, as Left is before Right, so
    // every key is released before the new one goes down.
    fakePlatform::releaseAllKeys();
    fakePlatform::setKeyDown(key, true);
    for (int poll = 0; poll <= ROWS; ++poll) {
        fakePlatform::advance(BRICK_KEY_GUARD_MS);
        const std::set<Place> before = placesOf(brick);
        brick.handleKeys(field.getGrid());
        brick.stamp(field.getGrid());
        EXPECT_EQ(fallingPlaces(field), placesOf(brick)) << "key " << key << ", poll " << poll;
        if (placesOf(brick) == before) {
            return;
        }
    }
    ADD_FAILURE() << "key " << key << " never stopped moving the brick";
}

TEST_F(BrickTest, MovesStopAtTheWallsAndKeepFourCellsInTheGrid) {
    const auto extreme = [](Brick& brick, bool columnNotRow, bool largest) {
        // The starting values lie outside the grid on either side, -1 and 33, so the first cell
        // replaces them.
        int result = largest ? -1 : ROWS + COLUMNS;
        for (const Place& place : placesOf(brick)) {
            const int value = columnNotRow ? place.second : place.first;
            result = largest ? std::max(result, value) : std::min(result, value);
        }
        return result;
    };
    for (int kind = 0; kind < BRICK_KIND_COUNT; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        Playfield walled;
        const std::unique_ptr<Brick> brick = make(kind);
        brick->stamp(walled.getGrid());
        holdUntilStopped(*brick, walled, VK_LEFT);
        EXPECT_EQ(extreme(*brick, true, false), LEFTMOST_COLUMN);
        holdUntilStopped(*brick, walled, VK_RIGHT);
        EXPECT_EQ(extreme(*brick, true, true), RIGHTMOST_COLUMN);
        holdUntilStopped(*brick, walled, VK_DOWN);
        EXPECT_EQ(extreme(*brick, false, true), LOWEST_PLAYABLE_ROW);
        EXPECT_TRUE(brick->isResting(walled.getGrid()));
        EXPECT_EQ(wallCount(walled), WALL_CELLS);
    }
}

TEST_F(BrickTest, MovesStopAtSettledCells) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    placeAt(*brick, field, {OPEN_ROW, OPEN_COLUMN});
    // The T's left arm starts in column 4 and can move once, to column 3, before this cell in
    // column 2 stops it.
    field.at({OPEN_ROW, OPEN_COLUMN - 3}) = CELL_SETTLED_C;
    field.at({OPEN_ROW - 1, OPEN_COLUMN + 2}) = CELL_SETTLED_A; // stops the top cell
    // Going left takes the pivot from column 5 to 4. Going right from there, the top cell gets to
    // column 6 and is stopped by the settled cell in column 7 of the row above, although the right
    // arm below still has room.
    holdUntilStopped(*brick, field, VK_LEFT);
    EXPECT_EQ(pivotOf(*brick), Place(OPEN_ROW, OPEN_COLUMN - 1));
    holdUntilStopped(*brick, field, VK_RIGHT);
    EXPECT_EQ(pivotOf(*brick), Place(OPEN_ROW, OPEN_COLUMN + 1));
}

TEST_F(BrickTest, TheGridsEdgeStopsABrickWhereThereAreNoWalls) {
    Playfield bare(false);
    const std::unique_ptr<Brick> brick = make(BRICK_I);
    placeAt(*brick, bare, {ROWS - 1, 1}); // bottom row, touching column 0
    EXPECT_TRUE(brick->isResting(bare.getGrid()));

    const Snapshot before = snapshot(*brick, bare);
    brick->fall(bare.getGrid());
    EXPECT_TRUE(snapshot(*brick, bare) == before) << "fall must not leave the array";
    for (const int key : {VK_LEFT, VK_DOWN}) {
        fakePlatform::releaseAllKeys();
        fakePlatform::setKeyDown(key, true);
        fakePlatform::advance(BRICK_KEY_GUARD_MS);
        brick->handleKeys(bare.getGrid());
        EXPECT_TRUE(snapshot(*brick, bare) == before) << "key " << key;
    }
    EXPECT_TRUE(bare.guardIntact());
}

// ---------------------------------------------------------------- keys

TEST_F(BrickTest, SpaceCyclesTheValueEveryGuardInterval) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    brick->stamp(field.getGrid());
    fakePlatform::setKeyDown(VK_SPACE, true);
    struct Poll {
        std::uint32_t time;
        std::uint32_t value;
    };
    // The value goes 4, 5, 6 and back to 4. A press counts from exactly 80 ms after the last
    // accepted one: the one at 79 ms is ignored and leaves the guard's start where it was.
    const Poll polls[] = {
        {START_TIME, 5},       {START_TIME + 79, 5},  {START_TIME + 80, 6},
        {START_TIME + 159, 6}, {START_TIME + 160, 4}, {START_TIME + 240, 5},
    };
    for (const Poll& poll : polls) {
        fakePlatform::setTime(poll.time);
        pollKeys(*brick);
        EXPECT_EQ(brick->getValue(), poll.value) << "at " << poll.time;
        EXPECT_EQ(field.at(pivotOf(*brick)), static_cast<int>(poll.value));
    }
    EXPECT_EQ(lastBrickKeyTime, START_TIME + 240);
}

TEST_F(BrickTest, KeyGuardCountsAcrossTheWrapOfTheTickCount) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    fakePlatform::setKeyDown(VK_SPACE, true);
    // Six below the wrap at 2^32, so at 73 the unsigned difference is 73 + 6 = 79, one short of
    // the guard, and at 74 it is 80. Comparing the two times directly would make the clock seem to
    // run backwards.
    lastBrickKeyTime = 4294967290u;
    fakePlatform::setTime(73); // 79 ms later
    pollKeys(*brick);
    EXPECT_EQ(brick->getValue(), static_cast<std::uint32_t>(CELL_FALLING_A));
    fakePlatform::setTime(74);
    pollKeys(*brick);
    EXPECT_EQ(brick->getValue(), static_cast<std::uint32_t>(CELL_FALLING_B));
}

TEST_F(BrickTest, HeldSpaceStarvesEveryOtherKey) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    placeAt(*brick, field, {OPEN_ROW, OPEN_COLUMN});
    for (const int key : {VK_SPACE, VK_LEFT, VK_RIGHT, VK_DOWN, VK_MENU}) {
        fakePlatform::setKeyDown(key, true);
    }
    const std::set<Place> start = placesOf(*brick);
    std::vector<std::uint32_t> changes;
    // Between two accepted presses of Space, the other keys get no turn either, since all of them
    // count from the same lastBrickKeyTime.
    for (std::uint32_t t = 0; t <= HOLD_MS; t += POLL_STEP_MS) {
        fakePlatform::setTime(START_TIME + t);
        const std::uint32_t value = brick->getValue();
        pollKeys(*brick);
        if (brick->getValue() != value) {
            changes.push_back(t);
        }
        ASSERT_EQ(placesOf(*brick), start) << "moved at " << t;
        ASSERT_EQ(brick->getRotation(), 0) << "rotated at " << t;
    }
    // With fewer than two changes the loop below would compare nothing and pass. The exact spacing
    // holds because the polls come every 10 ms, which divides the 80 ms guard evenly.
    ASSERT_GT(changes.size(), 1u);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i] - changes[i - 1], BRICK_KEY_GUARD_MS);
    }
    EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 0);
}

TEST_F(BrickTest, ABlockedLeftStillUsesUpTheTurn) {
    struct Case {
        const char* name;
        Place pivot;
        std::vector<Place> settled;
    };
    // In both cases the T's left arm touches the obstacle: arm in column 1 beside the wall in
    // column 0, and arm in column 4 beside the settled cell in column 3. The way to the right is
    // free, so only the used-up turn can hold it back.
    const Case cases[] = {
        {"against the wall", {OPEN_ROW, LEFTMOST_COLUMN + 1}, {}},
        {"against a settled cell", {OPEN_ROW, OPEN_COLUMN}, {{OPEN_ROW, OPEN_COLUMN - 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playfield walled;
        // The case before has moved the clock and the last key time on, so both are set back.
        lastBrickKeyTime = 0;
        fakePlatform::setTime(START_TIME);
        TBrick brick(ROWS, COLUMNS);
        placeAt(brick, walled, c.pivot);
        for (const Place& place : c.settled) {
            walled.at(place) = CELL_SETTLED_A;
        }
        fakePlatform::releaseAllKeys();
        fakePlatform::setKeyDown(VK_LEFT, true);
        fakePlatform::setKeyDown(VK_RIGHT, true);

        brick.handleKeys(walled.getGrid());
        EXPECT_EQ(pivotOf(brick), c.pivot) << "neither Left nor Right may move it";
        EXPECT_EQ(lastBrickKeyTime, START_TIME);

        // With Left released, Right is the only key held. It is still refused 79 ms after the
        // blocked press and accepted at 80 ms, which shows that the guard runs from that press.
        fakePlatform::setKeyDown(VK_LEFT, false);
        fakePlatform::setTime(START_TIME + BRICK_KEY_GUARD_MS - 1);
        brick.handleKeys(walled.getGrid());
        EXPECT_EQ(pivotOf(brick), c.pivot);
        fakePlatform::setTime(START_TIME + BRICK_KEY_GUARD_MS);
        brick.handleKeys(walled.getGrid());
        EXPECT_EQ(pivotOf(brick), Place(c.pivot.first, c.pivot.second + 1));
        EXPECT_EQ(fallingPlaces(walled), placesOf(brick)) << "a move writes its new cells";
    }
}

TEST_F(BrickTest, HeldAltRotatesAtMostEveryRotateGuardInterval) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    placeAt(*brick, field, {OPEN_ROW, OPEN_COLUMN});
    fakePlatform::setKeyDown(VK_MENU, true);
    std::vector<std::uint32_t> turns;
    for (std::uint32_t t = 0; t <= HOLD_MS; t += POLL_STEP_MS) {
        fakePlatform::setTime(START_TIME + t);
        const int state = brick->getRotation();
        pollKeys(*brick);
        if (brick->getRotation() != state) {
            turns.push_back(t);
        }
    }
    ASSERT_GT(turns.size(), 1u);
    // The first poll comes 1000 ms after the last key time of 0, so it turns at once. In the open
    // field no turn is refused, and the later ones are spaced by the guard alone.
    EXPECT_EQ(turns.front(), 0u);
    for (std::size_t i = 1; i < turns.size(); ++i) {
        EXPECT_EQ(turns[i] - turns[i - 1], ROTATE_KEY_GUARD_MS);
    }
    EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), static_cast<int>(turns.size()));
}

TEST_F(BrickTest, AltNeverRotatesWhileAnotherBrickKeyIsHeld) {
    for (const int other : {VK_SPACE, VK_LEFT, VK_RIGHT, VK_DOWN}) {
        SCOPED_TRACE("other key " + std::to_string(other));
        Playfield walled;
        fakeSound::clearPlays();
        // The pass before leaves a time near the end of its hold, which would lie ahead of the
        // clock when it starts again at START_TIME.
        lastBrickKeyTime = 0;
        TBrick brick(ROWS, COLUMNS);
        placeAt(brick, walled, {OPEN_ROW, OPEN_COLUMN});
        fakePlatform::releaseAllKeys();
        fakePlatform::setKeyDown(VK_MENU, true);
        fakePlatform::setKeyDown(other, true);
        // Long enough for the moves to reach a wall and keep pressing against it.
        for (std::uint32_t t = 0; t <= HOLD_MS; t += POLL_STEP_MS) {
            fakePlatform::setTime(START_TIME + t);
            brick.handleKeys(walled.getGrid());
            brick.stamp(walled.getGrid());
            ASSERT_EQ(brick.getRotation(), 0) << "rotated at " << t;
        }
        EXPECT_EQ(fakeSound::playCount(ROTATE_SOUND), 0);
    }
}

TEST_F(BrickTest, OneCallPerformsOnlyTheFirstAcceptedKey) {
    enum Effect { VALUE, LEFT, RIGHT, DOWN, ROTATION };
    struct Case {
        std::vector<int> held;
        Effect effect;
    };
    // Each case drops the key that won the one before, which spells out the order in which keys
    // are taken: Space, Left, Right, Down, Alt.
    const Case cases[] = {
        {{VK_SPACE, VK_LEFT, VK_RIGHT, VK_DOWN, VK_MENU}, VALUE},
        {{VK_LEFT, VK_RIGHT, VK_DOWN, VK_MENU}, LEFT},
        {{VK_RIGHT, VK_DOWN, VK_MENU}, RIGHT},
        {{VK_DOWN, VK_MENU}, DOWN},
        {{VK_MENU}, ROTATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("effect " + std::to_string(c.effect));
        Playfield walled;
        // The clock stands at START_TIME for the whole test, so without this reset every case
        // after the first would fall inside the guard.
        lastBrickKeyTime = 0;
        TBrick brick(ROWS, COLUMNS);
        placeAt(brick, walled, {OPEN_ROW, OPEN_COLUMN});
        fakePlatform::releaseAllKeys();
        for (const int key : c.held) {
            fakePlatform::setKeyDown(key, true);
        }

        brick.handleKeys(walled.getGrid());

        const Place pivot = pivotOf(brick);
        EXPECT_EQ(brick.getValue(),
                  static_cast<std::uint32_t>(c.effect == VALUE ? CELL_FALLING_B : CELL_FALLING_A));
        EXPECT_EQ(pivot.second - OPEN_COLUMN, c.effect == LEFT ? -1 : c.effect == RIGHT ? 1 : 0);
        EXPECT_EQ(pivot.first - OPEN_ROW, c.effect == DOWN ? 1 : 0);
        EXPECT_EQ(brick.getRotation(), c.effect == ROTATION ? 1 : 0);
        // Whichever key is accepted, the time of the call becomes the new start of the guard.
        EXPECT_EQ(lastBrickKeyTime, START_TIME);
    }
}

TEST_F(BrickTest, KeysDoNothingBeforeTheirGuardHasPassed) {
    const std::unique_ptr<Brick> brick = make(BRICK_T);
    placeAt(*brick, field, {OPEN_ROW, OPEN_COLUMN});
    lastBrickKeyTime = START_TIME;
    struct Case {
        int key;
        std::uint32_t guard;
    };
    for (const Case c : {Case{VK_SPACE, BRICK_KEY_GUARD_MS}, Case{VK_LEFT, BRICK_KEY_GUARD_MS},
                         Case{VK_RIGHT, BRICK_KEY_GUARD_MS}, Case{VK_DOWN, BRICK_KEY_GUARD_MS},
                         Case{VK_MENU, ROTATE_KEY_GUARD_MS}}) {
        fakePlatform::releaseAllKeys();
        fakePlatform::setKeyDown(c.key, true);
        // One millisecond before the key's own guard ends. A refused key must not move
        // lastBrickKeyTime, so every case counts from the same START_TIME.
        fakePlatform::setTime(START_TIME + c.guard - 1);
        const Snapshot before = snapshot(*brick, field);
        pollKeys(*brick);
        EXPECT_TRUE(snapshot(*brick, field) == before) << "key " << c.key;
        EXPECT_EQ(lastBrickKeyTime, START_TIME) << "key " << c.key;
    }
}

} // namespace
