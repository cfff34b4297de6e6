// One game's rules with the fake clock and keys, drawing every step for real.
#include "frontend/app_state.h"
#include "game/brick.h"
#include "game/game.h"
#include "game/game_random.h"
#include "game/game_runner.h"
#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/fake_sound_device.h"
#include "tests/gl/game_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Well above the 500 ms fall interval, so a last fall time of 0 counts as long ago.
constexpr std::uint32_t START_TIME = 100000;
// Row 19 of 0 to 20; row 20 is the bottom wall.
constexpr int FLOOR_ROW = GAME_ROWS - 2; // lowest playable row
// Each clock reading moves time on this much: blocking loops end, in few frames.
constexpr std::uint32_t MS_PER_READING = 4;

// Cells are numbered row by row, so row 19, column 3 is 19 * 12 + 3 = 231.
int cellIndex(int row, int column) {
    return row * GAME_COLUMNS + column;
}

// Gives each test a new game at a fixed clock time. Tests shape the field and the falling brick by
// hand, then call step() or removeFullRows() and look at the cells, the score, the sounds and the
// fake clock.
class GameRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prepareGameDrawing();
        // The clock must be set before the game is constructed, because the constructor seeds the
        // random kinds from it; a fixed time gives each test the same bricks.
        fakePlatform::setTime(START_TIME);
        game = std::make_unique<Game>();
        // Gravity has just run, so a test step does not drop the brick unasked.
        lastFallTime = START_TIME;
        // Only sounds made by the test itself should count.
        fakeSound::clearPlays();
    }

    // The hook belongs to the shared fake platform and would otherwise keep moving time in the
    // next test.
    void TearDown() override { fakePlatform::setTickHook(nullptr); }

    // Asks the game for the brick at each call, because a step may have locked the old one and
    // spawned another. Dividing the cell index by 12 gives the row and the remainder gives the
    // column, so index 65 is row 5, column 5.
    int pivotRow() { return game->fallingBrick()->getCell(PIVOT_CELL) / GAME_COLUMNS; }
    int pivotColumn() { return game->fallingBrick()->getCell(PIVOT_CELL) % GAME_COLUMNS; }

    // Moves the clock on at every reading, so blocking loops end.
    void letTimeRun() {
        fakePlatform::setTickHook([] { fakePlatform::advance(MS_PER_READING); });
    }

    // Presses the key at `from` (clock time) and lets go at `to`, while time runs.
    void pressDuring(int virtualKey, std::uint32_t from, std::uint32_t to) {
        // The hook runs after this method has returned, so it captures the key and both times by
        // value. It moves the clock first and then sets the key for the new time; a reading
        // exactly at `to` already finds the key up.
        fakePlatform::setTickHook([=] {
            fakePlatform::advance(MS_PER_READING);
            const std::uint32_t now = fakePlatform::now();
            fakePlatform::setKeyDown(virtualKey, now >= from && now < to);
        });
    }

    // Covers columns 1 to 10 and leaves the side walls alone. With a settled code the row counts
    // as full until a test opens a gap in it.
    void fillRow(int row, int code = CELL_SETTLED_A) {
        for (int column = 1; column <= GAME_COLUMNS - 2; ++column) {
            game->setCellValue(cellIndex(row, column), code);
        }
    }

    // Replaces the falling brick with an O brick standing on a one-cell ledge
    // under its right half, low in the field.
    void placeSquareOnLedge(int topRow, int leftColumn) {
        // Spawning comes first because it replaces the falling brick; its cells are then
        // overwritten. With topRow 17 and leftColumn 4 the square fills rows 17 and 18 in columns
        // 4 and 5, and the ledge is at row 19, column 5. One step to the left takes the square off
        // it.
        game->spawn(BRICK_O);
        Brick* brick = game->fallingBrick();
        const int cells[BRICK_CELL_COUNT] = {
            cellIndex(topRow, leftColumn), cellIndex(topRow, leftColumn + 1),
            cellIndex(topRow + 1, leftColumn), cellIndex(topRow + 1, leftColumn + 1)};
        for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
            brick->setCell(i, cells[i]);
        }
        game->setCellValue(cellIndex(topRow + 2, leftColumn + 1), CELL_SETTLED_B);
    }

    std::unique_ptr<Game> game;
};

TEST_F(GameRulesTest, NewGameHasWallsScoreZeroAndABrickAtTheTop) {
    EXPECT_EQ(game->getRows(), 21);
    EXPECT_EQ(game->getColumns(), 12);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getFallInterval(), 500);
    EXPECT_EQ(lastScore, 0);
    ASSERT_NE(game->fallingBrick(), nullptr);
    // The kind is random, so the test accepts either of the top two rows for the pivot instead of
    // one exact cell.
    EXPECT_LE(pivotRow(), 1);
    EXPECT_GE(game->getNextKind(), 0);
    EXPECT_LT(game->getNextKind(), BRICK_KIND_COUNT);
    int walls = 0;
    for (int i = 0; i < GAME_ROWS * GAME_COLUMNS; ++i) {
        walls += game->getCellValue(i) == CELL_WALL ? 1 : 0;
    }
    EXPECT_EQ(walls, 52);
}

TEST_F(GameRulesTest, GravityDropsOneRowEvery500Milliseconds) {
    lastFallTime = 0; // long ago: the first step of a game usually falls at once
    const int startRow = pivotRow();
    ASSERT_TRUE(game->step());
    EXPECT_EQ(pivotRow(), startRow + 1);
    // A fall records the current time, not the old time plus 500, so a long delay is not made up
    // by several quick falls.
    EXPECT_EQ(lastFallTime, START_TIME);

    // 499 ms is one short of the interval and 500 is enough, so the comparison includes the limit
    // itself.
    fakePlatform::advance(499);
    ASSERT_TRUE(game->step());
    EXPECT_EQ(pivotRow(), startRow + 1) << "not faster than every 500 ms";

    fakePlatform::advance(1);
    ASSERT_TRUE(game->step());
    EXPECT_EQ(pivotRow(), startRow + 2);
    EXPECT_EQ(lastFallTime, START_TIME + 500);

    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(game->step());
    }
    EXPECT_EQ(pivotRow(), startRow + 2) << "steps without time passing never fall";
}

TEST_F(GameRulesTest, RestingBrickLocksAtTheFirstCheckAsSettledCodes) {
    placeSquareOnLedge(FLOOR_ROW - 2, 4);
    game->fallingBrick()->setValue(CELL_FALLING_C);
    // The cells are noted before the step, because afterwards the falling brick is already the
    // next one.
    const std::vector<int> cells = {cellIndex(FLOOR_ROW - 2, 4), cellIndex(FLOOR_ROW - 2, 5),
                                    cellIndex(FLOOR_ROW - 1, 4), cellIndex(FLOOR_ROW - 1, 5)};
    // The step waits inside itself until the lock check, so the clock has to move while it runs or
    // the call would not return.
    letTimeRun();
    const std::uint32_t before = fakePlatform::now();
    ASSERT_TRUE(game->step());
    const std::uint32_t took = fakePlatform::now() - before;
    EXPECT_GE(took, LOCK_CHECK_MS);
    EXPECT_LT(took, 2 * LOCK_CHECK_MS) << "a brick that kept resting locks at the first check";
    for (int index : cells) {
        EXPECT_EQ(game->getCellValue(index), CELL_SETTLED_C) << index;
    }
    EXPECT_EQ(fakeSound::playCount("brickDie.wav"), 1);
    EXPECT_LE(pivotRow(), 1) << "the next brick has spawned";
}

TEST_F(GameRulesTest, LockCodesFollowTheBricksValue) {
    // Locking turns each falling code into the settled code three lower.
    const struct {
        std::uint32_t value;
        int settled;
    } cases[] = {{4, 1}, {5, 2}, {6, 3}};
    for (const auto& c : cases) {
        placeSquareOnLedge(FLOOR_ROW - 2, 2);
        game->fallingBrick()->setValue(c.value);
        letTimeRun();
        ASSERT_TRUE(game->step());
        EXPECT_EQ(game->getCellValue(cellIndex(FLOOR_ROW - 2, 2)), c.settled) << c.value;
        // Clears the locked square and its ledge, rows 17 to 19, so the next case starts from an
        // empty floor.
        for (int row = FLOOR_ROW - 2; row <= FLOOR_ROW; ++row) {
            for (int column = 1; column <= 10; ++column) {
                game->setCellValue(cellIndex(row, column), CELL_EMPTY);
            }
        }
    }
}

TEST_F(GameRulesTest, MovingDuringTheCountDoesNotRestartIt) {
    // A wide floor: the square slides left and still rests.
    fillRow(FLOOR_ROW);
    game->spawn(BRICK_O);
    Brick* brick = game->fallingBrick();
    const int top = FLOOR_ROW - 2;
    brick->setCell(0, cellIndex(top, 5));
    brick->setCell(1, cellIndex(top, 6));
    brick->setCell(2, cellIndex(top + 1, 5));
    brick->setCell(3, cellIndex(top + 1, 6));
    fillRow(FLOOR_ROW); // not full: the square's cells stay off this row
    // The gap keeps the floor row from being removed at the landing, which would move the square
    // down and make the checks on row `top` miss it.
    game->setCellValue(cellIndex(FLOOR_ROW, 9), CELL_EMPTY);

    const std::uint32_t start = fakePlatform::now();
    pressDuring(VK_LEFT, start + 200, start + 230);
    ASSERT_TRUE(game->step());
    const std::uint32_t took = fakePlatform::now() - start;
    EXPECT_GE(took, LOCK_CHECK_MS);
    // A count restarted at 200 ms would end no earlier than LOCK_CHECK_MS + 200, so a margin of
    // 100 tells the two apart.
    EXPECT_LT(took, LOCK_CHECK_MS + 100) << "the move at 200 ms did not restart the count";
    EXPECT_TRUE(isSettled(game->getCellValue(cellIndex(top, 4)))) << "locked where it was moved";
    // The square began in columns 5 and 6, so an empty column 6 shows that it left its old place.
    EXPECT_EQ(game->getCellValue(cellIndex(top, 6)), CELL_EMPTY);
}

TEST_F(GameRulesTest, CheckThatFindsTheBrickAirborneStartsANewCount) {
    // Slid off its ledge just before the check, the square is still falling
    // (one row per pass) when the check comes.
    placeSquareOnLedge(2, 5);
    const std::uint32_t start = fakePlatform::now();
    // The key goes down 24 ms before the check, leaving time for a few rows of fall at most. The
    // square starts in rows 2 and 3, far above the floor, so it is sure to be in the air when the
    // check comes.
    pressDuring(VK_LEFT, start + LOCK_CHECK_MS - 24, start + LOCK_CHECK_MS - 8);
    ASSERT_TRUE(game->step());
    const std::uint32_t took = fakePlatform::now() - start;
    // The first check finds no support and starts a second full count, which the brick spends
    // falling and then resting.
    EXPECT_GE(took, 2 * LOCK_CHECK_MS);
    EXPECT_LT(took, 3 * LOCK_CHECK_MS);
    // It fell all the way to the bottom wall before locking.
    EXPECT_TRUE(isSettled(game->getCellValue(cellIndex(FLOOR_ROW, 4))));
    EXPECT_TRUE(isSettled(game->getCellValue(cellIndex(FLOOR_ROW, 5))));
    // One sound means the brick locked once, not also at the first check.
    EXPECT_EQ(fakeSound::playCount("brickDie.wav"), 1);
}

TEST_F(GameRulesTest, RowsRemovedAtOneLandingScoreAndSound) {
    // The points are 100 times the sum 1 + 2 + ... up to the number of rows, so 3 rows give 600.
    // The line sound plays once per landing however many rows go, and only four rows add the
    // second sound and the rumble.
    const struct {
        int rows;
        int points;
        int lineSounds;
        int fourLineSounds;
        int rumbles;
    } cases[] = {{1, 100, 1, 0, 0}, {2, 300, 1, 0, 0}, {3, 600, 1, 0, 0}, {4, 1000, 1, 1, 1}};
    for (const auto& c : cases) {
        game = std::make_unique<Game>();
        fakeSound::clearPlays();
        // The fake's rumble count is compared with its earlier value, because a new game does not
        // set it back.
        const int rumblesBefore = fakePlatform::rumbleCount();
        // A marker above the full rows shows how far they moved down.
        const int marker = cellIndex(FLOOR_ROW - c.rows, 3);
        game->setCellValue(marker, CELL_SETTLED_B);
        for (int r = 0; r < c.rows; ++r) {
            fillRow(FLOOR_ROW - r, CELL_SETTLED_A + r % 3);
        }
        game->removeFullRows();
        EXPECT_EQ(game->getScore(), c.points) << c.rows << " rows";
        EXPECT_EQ(fakeSound::playCount("lineRemoved.wav"), c.lineSounds) << c.rows;
        EXPECT_EQ(fakeSound::playCount("4_linesRemoved.wav"), c.fourLineSounds) << c.rows;
        EXPECT_EQ(fakePlatform::rumbleCount() - rumblesBefore, c.rumbles) << c.rows;
        EXPECT_EQ(game->getCellValue(cellIndex(FLOOR_ROW, 3)), CELL_SETTLED_B) << c.rows;
        for (int column = 1; column <= 10; ++column) {
            if (column != 3) {
                EXPECT_EQ(game->getCellValue(cellIndex(FLOOR_ROW, column)), CELL_EMPTY);
            }
        }
    }
}

TEST_F(GameRulesTest, RowWithAGapOrAFallingCellIsNotRemoved) {
    fillRow(FLOOR_ROW);
    // Ten non-empty cells are not enough: a row goes only when all of them are settled.
    game->setCellValue(cellIndex(FLOOR_ROW, 7), CELL_FALLING_A);
    fillRow(FLOOR_ROW - 1);
    game->setCellValue(cellIndex(FLOOR_ROW - 1, 2), CELL_EMPTY);
    game->removeFullRows();
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(fakeSound::totalPlays(), 0);
}

TEST_F(GameRulesTest, SettledCellInTopRowEndsTheGameSilently) {
    game->setScore(700);
    // Column 10 is at the right edge, and a single settled cell anywhere in row 0 is meant to be
    // enough. The end is silent only in print; the sound still plays and the score is kept.
    game->setCellValue(cellIndex(0, 10), CELL_SETTLED_C);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(game->step());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lastScore, 700);
    EXPECT_EQ(fakeSound::playCount("boardDied.wav"), 1);
}

TEST_F(GameRulesTest, BrickRestingAtItsSpawnPlaceEndsTheGameWithTheScore) {
    fillRow(3);
    // Without this gap row 3 would be full and could be removed, taking away the support under the
    // new brick.
    game->setCellValue(cellIndex(3, 4), CELL_EMPTY); // not full, so it stays
    game->spawn(BRICK_S);                            // (2,6) stands on row 3
    game->setScore(1300);
    testing::internal::CaptureStdout();
    // Unlike the end by a settled cell in the top row, this one prints the score.
    EXPECT_FALSE(game->step());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "You scored 1300\n");
    EXPECT_EQ(lastScore, 1300);
    EXPECT_EQ(fakeSound::playCount("boardDied.wav"), 1);
}

TEST_F(GameRulesTest, EscapeEndsTheGameWithScoreZeroAndNoSound) {
    // A score above zero shows that Escape discards it instead of there being nothing to lose.
    game->setScore(900);
    fakePlatform::setKeyDown(VK_ESCAPE, true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(game->step());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(lastScore, 0);
    EXPECT_EQ(fakeSound::totalPlays(), 0);
}

TEST_F(GameRulesTest, SpawnOnAStackThatTheSameLandingClearsStillEndsTheGame) {
    // The bottom row lacks only column 1; a bar dropped there completes it.
    fillRow(FLOOR_ROW);
    game->setCellValue(cellIndex(FLOOR_ROW, 1), CELL_EMPTY);
    // Under the square's spawn place, above the row that will go.
    game->setCellValue(cellIndex(2, 5), CELL_SETTLED_A);
    game->setCellValue(cellIndex(2, 6), CELL_SETTLED_A);
    game->spawn(BRICK_I);
    Brick* bar = game->fallingBrick();
    // The bar stands upright in column 1, rows 16 to 19, so its lowest cell fills the gap in the
    // bottom row.
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        bar->setCell(i, cellIndex(FLOOR_ROW - 3 + i, 1));
    }
    // The cells were set by hand, so the rotation is set to match the upright bar.
    bar->setRotation(1);
    game->setNextKind(BRICK_O);

    letTimeRun();
    ASSERT_TRUE(game->step()); // lands, spawns the square on the stack, clears the row
    EXPECT_EQ(game->getScore(), 100);
    // The stack moved from row 2 to row 3 and left room below the square, yet the next step still
    // ends the game. The new brick is spawned before the row is removed, so this order must stay.
    EXPECT_EQ(game->getCellValue(cellIndex(2, 5)), CELL_EMPTY) << "the stack moved down";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(game->step());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "You scored 100\n");
}

TEST_F(GameRulesTest, SameSeedDrawsTheSameKinds) {
    // The generator is shared by the whole process, so each call constructs a game to seed it
    // afresh. The list holds the next kind, the first brick's four cells and ten further draws, 15
    // values in all.
    auto kindsOfGameStartedAt = [](std::uint32_t time) {
        fakePlatform::setTime(time);
        Game seeded;
        std::vector<int> kinds{seeded.getNextKind()};
        for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
            kinds.push_back(seeded.fallingBrick()->getCell(i));
        }
        for (int i = 0; i < 10; ++i) {
            kinds.push_back(nextGameRandom() % BRICK_KIND_COUNT);
        }
        return kinds;
    };
    EXPECT_EQ(kindsOfGameStartedAt(4242), kindsOfGameStartedAt(4242));
    std::set<std::vector<int>> distinct;
    // Requires only that 20 start times do not all give the same list, since two seeds may by
    // chance agree.
    for (std::uint32_t t = 0; t < 20; ++t) {
        distinct.insert(kindsOfGameStartedAt(1000 + t * 37));
    }
    EXPECT_GT(distinct.size(), 1u) << "the clock seeds the generator";
}

TEST_F(GameRulesTest, EveryKindComesUp) {
    // A fixed seed makes the 200 draws the same in every run, so the test cannot fail by bad luck.
    seedGameRandom(1);
    std::set<int> kinds;
    for (int i = 0; i < 200; ++i) {
        kinds.insert(nextGameRandom() % BRICK_KIND_COUNT);
    }
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(BRICK_KIND_COUNT));
}

TEST_F(GameRulesTest, RunnerStepsUntilTheEndThenSaysGoodbye) {
    GameRunner runner;
    // The screen is set to the menu first, so the Game entry at the end of the list must come from
    // start().
    setInputScreen(InputScreen::Menu);
    runner.start(0);
    ASSERT_NE(runner.currentGame(), nullptr);
    EXPECT_EQ(fakePlatform::screensTold().back(), InputScreen::Game);
    // Set after start(), so that no fall is due in the first step.
    lastFallTime = START_TIME;
    EXPECT_TRUE(runner.advance());
    fakePlatform::setKeyDown(VK_ESCAPE, true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runner.advance());
    // Escape ends the game without printing a score, so the farewell is the whole output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "thank you for playing!\n");
    EXPECT_EQ(runner.currentGame(), nullptr);
}

using GameRulesDeathTest = GameRulesTest;

TEST_F(GameRulesDeathTest, BadKindAndBadChoiceEndTheProcessWithStatusOne) {
    // EXPECT_EXIT matches only the child's stderr, while the message goes to stdout, so the child
    // points stdout at stderr first. BRICK_KIND_COUNT is the smallest kind that is out of range.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            game->spawn(BRICK_KIND_COUNT);
        },
        ::testing::ExitedWithCode(1),
        "^This should NEVER happen\\.\\.\\. but just in case, exit with error\n$");
    // The choice 0 starts a game in the runner test above; 1 must end the process before any game
    // is played.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            GameRunner runner;
            runner.start(1);
        },
        ::testing::ExitedWithCode(1), "^wrong choice!\n$");
}

} // namespace
