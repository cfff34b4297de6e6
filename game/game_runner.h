// Starts a game, steps it until it ends and discards it.
#pragma once

#include "game/game.h"

#include <memory>

class GameRunner {
  public:
    // Choice 0 starts a new game; anything else is a fault that ends the process.
    void start(int choice);
    // One step; false once the game has ended and been discarded.
    bool advance();
    void finish();
    // Drops a game that will not go on (a watched one its viewer stopped), with no word.
    void discard() { game.reset(); }

    Game* currentGame() { return game.get(); }
    // What the last game that ended did.
    const GameStats& lastGameStats() const { return finished; }
    // Puts back what lastGameStats said before a watched run's games.
    void restoreLastGameStats(const GameStats& stats) { finished = stats; }

  private:
    std::unique_ptr<Game> game;
    GameStats finished;
};

extern GameRunner gameRunner;
