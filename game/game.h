// One game from its first brick to its end: the walled grid, gravity, the lock
// sequence, row removal and scoring, sounds, and the end test.
#pragma once

#include "game/board.h"
#include "game/brick.h"
#include "game/game_stats.h"
#include "game/game_view.h"

#include <cstdint>
#include <memory>

constexpr int GAME_ROWS = 21;
constexpr int GAME_COLUMNS = 12;
constexpr int FALL_INTERVAL_MS = 500;
constexpr std::uint32_t LOCK_CHECK_MS = 350;

// Tick count of the last gravity step, shared by every game and never reset.
extern std::uint32_t lastFallTime;
// Tick count of the last accepted style key, shared by every game.
extern std::uint32_t lastStyleKeyTime;
// Final score of the last finished game, for the screens after it.
extern int lastScore;

class Game : public Board {
  public:
    Game();
    ~Game() override;

    bool step() override;
    void setRows(int n) override { rows = n; }
    int getRows() override { return rows; }
    void setColumns(int n) override { columns = n; }
    int getColumns() override { return columns; }
    void setNextKind(int kind) override { nextKind = kind; }
    int getNextKind() override { return nextKind; }
    void setFallInterval(int ms) override { fallIntervalMs = ms; }
    int getFallInterval() override { return fallIntervalMs; }
    void setScore(int points) override { score = points; }
    int getScore() override { return score; }
    int getCellValue(int index) override { return grid[index]; }
    void setCellValue(int index, int code) override { grid[index] = code; }
    int* getGrid() override { return grid.get(); }
    void allocateGrid(int cells) override {
        grid = std::make_unique<int[]>(static_cast<std::size_t>(cells));
    }
    void spawn(int kind) override;

    bool isGameOver();
    void removeFullRows();

    // The falling brick, for tests and the game's own drawing.
    Brick* fallingBrick() { return brick.get(); }
    // What the game has done so far; its score is set when it ends.
    const GameStats& stats() const { return counted; }

  private:
    // One frame of play: a pause when one is asked for, the keys that answer
    // on every frame, the picture. False when the player ended the game in a pause.
    bool showFrame();
    // Shifts the game's clocks by a pause of `ms`.
    void standStill(std::uint32_t ms);
    // The end the player chose (Escape): false, for step to return.
    bool endedByPlayer();
    void lockBrick();

    std::unique_ptr<Brick> brick;
    int columns = 0;
    int rows = 0;
    std::unique_ptr<int[]> grid;
    int score = 0;
    int nextKind = 0;
    int fallIntervalMs = 0;
    bool restingAtSpawn = false;
    bool endedInPause = false;
    std::uint32_t lockCheckStart = 0; // when the lock sequence last checked the brick
    int fallingKind = 0;
    GameStats counted;
    // Made first, before the grid: making it loads the block pictures.
    std::unique_ptr<GameView> view;
};
