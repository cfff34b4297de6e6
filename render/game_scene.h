// Drawing a game in progress: the board's spinning cubes (BoardView), then the
// full-screen overlay picture, the score and the next-brick preview (GameScene).
#pragma once

#include "game/game_view.h"
#include "render/clear_area.h"
#include "render/texture.h"
#include "render/tile_font.h"

#include <cstdint>

// What the head-up display shows; refilled by every frame.
struct HudInfo {
    int score;
    int nextKind;
};

// Where the board's top-left cell (row 0, column 0) sits in eye space.
constexpr double BOARD_ORIGIN_X = -1.11;
constexpr double BOARD_ORIGIN_Y = 1.95;
constexpr double BOARD_ORIGIN_Z = -5.0;
// Distance between neighbouring cell centres, and the edge of each cube.
constexpr double CELL_PITCH = 0.2;

constexpr int DISPLAY_STYLE_COUNT = 4;

// How the board's cubes are textured and spun; the game's style key cycles it.
extern int displayStyle;
// Spins advance per drawn frame, not with time.
extern float boardAngle;
extern float previewAngle;
extern HudInfo hudInfo;

// Part of every game: constructing it reads the block pictures again.
class BoardView : public GameView {
  public:
    BoardView();
    // Clears, draws the board, the overlay and the head-up display, and swaps.
    void drawFrame(const int* grid, int columns, int rows, int score, int nextKind) override;
    // The next of the DISPLAY_STYLE_COUNT looks, for every game from now on.
    void nextStyle() override;
    void pausedFrame(int score, const PauseInfo& info, bool changed) override;
    void countdownFrame(const int* grid, int columns, int rows, int score, int nextKind,
                        int count) override;
};

class GameSceneBase {
  public:
    virtual ~GameSceneBase() = default;
    virtual void drawHud(const HudInfo* info) = 0;
    virtual void loadHudImage(const char* fileName) = 0;
    virtual void bindHudTexture() = 0;
    virtual void buildFontLists() = 0;
};

class GameScene : public GameSceneBase {
  public:
    GameScene();
    void drawHud(const HudInfo* info) override;
    void loadHudImage(const char* fileName) override;
    // The same from a picture already read (readTga), uploaded here.
    void loadHudImage(PictureReading reading);
    void bindHudTexture() override;
    void buildFontLists() override;
    // The overlay quad over the whole screen, then the head-up display.
    void drawOverlay(const HudInfo* info);

  private:
    // Draws the overlay's quad, skipping the window pixels it cannot change.
    void drawOverlayQuad(bool magnified);

    Texture hudTexture;
    TileFont hudFont;
    // Where the overlay's first level is fully transparent (its largest such area).
    PixelArea hudClearArea;
};

// The one scene, created at start-up and kept for the whole run.
extern GameScene* gameScene;
