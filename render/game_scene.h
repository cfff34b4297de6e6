// Drawing a game in progress: the board's spinning cubes (BoardView), then the
// full-screen overlay picture, the score and the next-brick preview (GameScene);
// and the game's pause screen and its count back into play, over the field.
#pragma once

#include "game/game_view.h"
#include "render/clear_area.h"
#include "render/texture.h"
#include "render/tile_font.h"

#include <cstdint>

// What the head-up display shows; refilled by every frame. A nextKind outside
// 0 to BRICK_KIND_COUNT - 1 shows no preview.
struct HudInfo {
    int score;
    int nextKind;
};

// A rectangle of the 640 x 480 overlay space (x from the left, y from the top).
struct OverlayBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// What a frame shows over the field besides its cubes: the count back into a
// game (none when 0 or less) and, when `pause` is given, the pause screen's
// lines; laid out in `field`, where the field's inner cells lie on the overlay.
struct FieldText {
    OverlayBox field;
    int count = 0;
    const PauseInfo* pause = nullptr;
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
    // Clears, draws the board, the overlay and the head-up display, and swaps;
    // then the spins advance.
    void drawFrame(const int* grid, int columns, int rows, int score, int nextKind) override;
    // The next of the DISPLAY_STYLE_COUNT looks, for every game from now on.
    void nextStyle() override;
    // A still screen: drawn on the first call after a frame of play, when
    // `changed`, when the window lost its picture and once every
    // gameWindow::STILL_REDRAW_REFRESHES refreshes; otherwise waits one refresh.
    void pausedFrame(const int* grid, int columns, int rows, int score, const PauseInfo& info,
                     bool changed) override;
    // drawFrame's picture with `count` over the field; the spins stand still.
    void countdownFrame(const int* grid, int columns, int rows, int score, int nextKind,
                        int count) override;

  private:
    enum class Cubes { All, WallsOnly };
    // A frame of play: marks the pause as not shown, then drawGameFrame.
    void drawPlayFrame(const int* grid, int columns, int rows, const HudInfo& hud,
                       const FieldText& text);
    // Clears, draws the cubes of `grid` (all, or only its walls), the overlay,
    // `hud` and `text` (its field filled in here), and swaps.
    void drawGameFrame(const int* grid, int columns, int rows, Cubes cubes, const HudInfo& hud,
                       FieldText text);

    // Whether the pause screen is on the window, and the refreshes since it was
    // last drawn, that one counted.
    bool pauseShown = false;
    int refreshesSincePauseShown = 0;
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
    // The overlay quad over the whole screen, then the head-up display, with
    // `overField` (when given) between the score and the preview.
    void drawOverlay(const HudInfo* info, const FieldText* overField = nullptr);

  private:
    // The score, `overField` when given, then the preview.
    void drawHudWith(const HudInfo* info, const FieldText* overField);
    // The count or the pause screen's lines, in hudFont scaled, over the field.
    void drawFieldText(const FieldText& text);
    // Draws the overlay's quad, skipping the window pixels it cannot change.
    void drawOverlayQuad(bool magnified);

    Texture hudTexture;
    TileFont hudFont;
    // Where the overlay's first level is fully transparent (its largest such area).
    PixelArea hudClearArea;
};

// The one scene, created at start-up and kept for the whole run.
extern GameScene* gameScene;
