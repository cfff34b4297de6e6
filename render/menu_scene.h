// The menu's 3D background: the box carrying the menu picture, and in front of
// it the translucent chrome bar and the two spinning tori at the highlighted
// entry's height. The entries' names are part of the picture.
#pragma once

#include "render/texture.h"

#include <array>

// A rectangle of window pixels, counted from the bottom left as OpenGL counts them.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Scenes drawn behind a menu. Nothing calls these through the base.
class MenuSceneBase {
  public:
    virtual void draw() {}
    virtual void reset() {}
    virtual void resize(int /*width*/, int /*height*/) {}

  protected:
    ~MenuSceneBase() = default;
};

class MenuScene final : public MenuSceneBase {
  public:
    static constexpr int BOX_CORNER_COUNT = 8;
    static constexpr int BOX_FACE_COUNT = 6;
    static constexpr int CORNERS_PER_FACE = 4;
    static constexpr int AXES = 3;
    static constexpr int TORUS_COUNT = 2;

    MenuScene();

    void loadBackgroundTexture(const char* fileName, int formatCode);
    void loadChromeTexture(const char* fileName, int formatCode);

    // One frame into the current buffers; the caller clears and swaps. Relies on
    // the perspective projection, lighting and depth test set up at start-up.
    void draw() override;
    void reset() override {}

    // Every pixel that each torus can cover at the current highlight, under the
    // current projection and viewport: all that changes from one frame of a
    // menu left alone to the next. Left torus first.
    std::array<ScreenArea, TORUS_COUNT> spinningAreas() const;

    // Height of the bar and tori in the box's scaled coordinates; the menu writes
    // it before every frame.
    float highlightY = 0.0f;
    double boxVertices[BOX_CORNER_COUNT][AXES];
    int boxFaces[BOX_FACE_COUNT][CORNERS_PER_FACE]; // face 0 faces the viewer
    double boxNormals[BOX_FACE_COUNT][AXES];
    Texture backgroundTexture;
    Texture menuChromeTexture;
};

// Angle of the tori in degrees; turns on with every frame drawn and is never wrapped.
extern float torusAngle;
