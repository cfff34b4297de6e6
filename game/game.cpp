#include "game/game.h"

#include "game/desktop_keys.h"
#include "game/game_random.h"
#include "game/pause_screen.h"
#include "platform/input_screen.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "platform/watch.h"
#include "sound/sound.h"

#include <cstdio>
#include <cstdlib>

std::uint32_t lastFallTime = 0;
std::uint32_t lastStyleKeyTime = 0;
int lastScore = 0;

namespace {

constexpr int POINTS_PER_ROW = 100;
constexpr int ROWS_FOR_BIG_SOUND = 4;

int randomKind() {
    return nextGameRandom() % BRICK_KIND_COUNT;
}

} // namespace

Game::Game() : view(makeGameView()) {
    setRows(GAME_ROWS);
    setColumns(GAME_COLUMNS);
    allocateGrid(GAME_ROWS * GAME_COLUMNS);
    initWalls();
    setFallInterval(FALL_INTERVAL_MS);
    setScore(0);
    lastScore = 0;
    counted.firstTick = GetTickCount();
    counted.lastTick = counted.firstTick;
    seedGameRandom(counted.firstTick);
    // The first number picks the first brick, the second the first preview.
    setNextKind(randomKind());
    spawn(getNextKind());
    setNextKind(randomKind());
}

Game::~Game() = default;

void Game::spawn(int kind) {
    std::unique_ptr<Brick> created = createBrick(kind, getRows(), getColumns());
    if (!created) {
        std::printf("This should NEVER happen... but just in case, exit with error\n");
        std::exit(EXIT_FAILURE);
    }
    brick = std::move(created);
    fallingKind = kind;
    counted.dealt(kind);
    // Tested before this step's full rows go, so a spawn on a stack that the
    // same landing clears still ends the game.
    restingAtSpawn = brick->isResting(getGrid());
}

bool Game::isGameOver() {
    for (int column = 1; column <= getColumns() - 2; ++column) {
        if (isSettled(getCellValue(column))) {
            return true;
        }
    }
    if (restingAtSpawn) {
        std::printf("You scored %d\n", getScore());
        return true;
    }
    return false;
}

bool Game::endedByPlayer() {
    // The score the screens after it show stays the one before the game.
    counted.score = lastScore;
    return false;
}

bool Game::step() {
    int* cells = getGrid();
    if (isKeyDown(VK_ESCAPE)) {
        return endedByPlayer();
    }
    if (isGameOver()) {
        boardDiedSound.play();
        lastScore = getScore();
        counted.score = lastScore;
        return false;
    }
    // One reading of the clock, as elapsedSince would make, also times the game.
    const std::uint32_t now = GetTickCount();
    counted.timedAt(now);
    if (now - lastFallTime >= static_cast<std::uint32_t>(getFallInterval())) {
        lastFallTime = GetTickCount();
        counted.timedAt(lastFallTime);
        // Falling is untested; a brick that rows shifted under it must not
        // overwrite them, and the lock sequence below takes it instead.
        if (!brick->isResting(cells)) {
            brick->fall(cells);
        }
    }
    brick->handleKeys(cells);
    brick->stamp(cells);
    if (brick->isResting(cells)) {
        lockBrick();
        if (endedInPause) {
            return endedByPlayer();
        }
    }
    removeFullRows();
    brick->stamp(cells);
    if (!showFrame()) {
        return endedByPlayer();
    }
    return true;
}

void Game::lockBrick() {
    int* cells = getGrid();
    // Moves during the count do not restart it; a brick slid off a ledge drops
    // one row per pass until it rests again.
    lockCheckStart = GetTickCount();
    while (true) {
        brick->handleKeys(cells);
        brick->stamp(cells);
        if (!brick->isResting(cells)) {
            brick->fall(cells);
        }
        if (!showFrame()) {
            return; // ended in a pause: nothing lands
        }
        const std::uint32_t now = GetTickCount();
        counted.timedAt(now);
        if (now - lockCheckStart >= LOCK_CHECK_MS) {
            lockCheckStart = GetTickCount();
            counted.timedAt(lockCheckStart);
            if (brick->isResting(cells)) {
                break;
            }
        }
    }
    const int settledCode = static_cast<int>(brick->getValue()) - SETTLE_OFFSET;
    for (int i = 0; i < BRICK_CELL_COUNT; ++i) {
        cells[brick->getCell(i)] = settledCode;
    }
    brickDieSound.play();
    ++counted.landed[fallingKind];
    brick.reset();
    spawn(getNextKind());
    setNextKind(randomKind());
}

void Game::removeFullRows() {
    int removed = 1;
    for (int row = getRows() - 2; row >= 0; --row) {
        while (isRowFull(row)) {
            if (removed >= ROWS_FOR_BIG_SOUND) {
                fourLinesRemovedSound.play();
                if (watch::showsFrame()) {
                    rumblePads();
                }
            } else if (removed == 1) {
                lineRemovedSound.play();
            }
            removeRow(row);
            setScore(getScore() + removed * POINTS_PER_ROW);
            ++removed;
        }
    }
    counted.cleared(removed - 1);
}

void Game::standStill(std::uint32_t ms) {
    // Every clock of the game takes up where it stopped: each is a stamp that
    // a later reading is measured from.
    lastFallTime += ms;
    lastStyleKeyTime += ms;
    lastBrickKeyTime += ms;
    lockCheckStart += ms;
    counted.pausedMs += ms;
}

bool Game::showFrame() {
    // The keys of a frame are the game's input, polled on every frame whether
    // anything is drawn or not, so that a run checked without a window makes
    // the same calls as one played in it.
    if (pauseAsked()) {
        std::uint32_t stoodStillMs = 0;
        const StillBoard board{getGrid(), getColumns(), getRows(), getScore(), getNextKind()};
        const PauseEnd end = runPause(*view, board, stoodStillMs);
        standStill(stoodStillMs);
        if (end == PauseEnd::GameEnded) {
            endedInPause = true;
            return false;
        }
    }
    handleDesktopKeys();
    // The look of the blocks is the view's, but its key is the game's.
    KeyGuard guard(lastStyleKeyTime, KEY_GUARD_MS);
    if (guard.ready(VK_RETURN)) {
        guard.renew();
        view->nextStyle();
    }
    // A watched game faster than recorded draws only the frames it can show.
    if (watch::showsFrame()) {
        view->drawFrame(getGrid(), getColumns(), getRows(), getScore(), getNextKind());
    }
    return true;
}
