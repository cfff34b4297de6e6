// What a game needs of its drawing. The rules call it once per frame and never
// see OpenGL; the renderer implements it (BoardView) and makes one per game.
#pragma once

#include <memory>

// What the pause screen shows besides the score: the lines the player can
// change, which one is chosen, and their values.
enum class PauseLine { MusicVolume, EffectsVolume, PauseWhenLeft };
constexpr int PAUSE_LINE_COUNT = 3;
struct PauseInfo {
    PauseLine chosen = PauseLine::MusicVolume;
    int musicVolume = 0; // 0 to settings::MAX_LEVEL
    int effectsVolume = 0;
    bool musicOn = true;
    bool pauseWhenLeft = true;
};

class GameView {
  public:
    virtual ~GameView() = default;
    // Clears the screen, draws the board with the score and the next brick, and
    // shows the frame.
    virtual void drawFrame(const int* grid, int columns, int rows, int score, int nextKind) = 0;
    // The player asked for the next look of the blocks.
    virtual void nextStyle() = 0;
    // One refresh of the pause screen: the overlay, the score and the walls of
    // `grid`, without what lies between them (the stack, the brick) or the
    // preview; "PAUSED" over the field with the keys and the lines of `info`
    // under it. A still screen: drawn and shown when `changed`, when the window
    // lost its picture, and now and then anyway; otherwise it only lets one
    // refresh go by.
    virtual void pausedFrame(const int* grid, int columns, int rows, int score,
                             const PauseInfo& info, bool changed) = 0;
    // One frame of the count back into a game: the board as drawFrame draws
    // it, its cubes and the preview standing still, and `count` over the field.
    virtual void countdownFrame(const int* grid, int columns, int rows, int score, int nextKind,
                                int count) = 0;
};

// A new game's view; making one loads the block pictures again, at every new
// game. Defined with the program-wide objects (app/globals.cpp), which choose the
// renderer's BoardView.
std::unique_ptr<GameView> makeGameView();
