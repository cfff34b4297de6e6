// What a game needs of its drawing. The rules call it once per frame and never
// see OpenGL; the renderer implements it (BoardView) and makes one per game.
#pragma once

#include <memory>

class GameView {
  public:
    virtual ~GameView() = default;
    // Clears the screen, draws the board with the score and the next brick, and
    // shows the frame.
    virtual void drawFrame(const int* grid, int columns, int rows, int score, int nextKind) = 0;
    // The player asked for the next look of the blocks.
    virtual void nextStyle() = 0;
};

// A new game's view; making one loads the block pictures again, at every new
// game. Defined with the program-wide objects (app/globals.cpp), which choose the
// renderer's BoardView.
std::unique_ptr<GameView> makeGameView();
