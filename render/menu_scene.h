// The menu's 3D background: the box carrying the menu picture, and in front of
// it the translucent chrome bar and the two spinning tori at the highlighted
// entry's height. The entries' names are part of the picture.
#pragma once

#include "render/texture.h"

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

    MenuScene();

    void loadBackgroundTexture(const char* fileName, int formatCode);
    void loadChromeTexture(const char* fileName, int formatCode);

    // One frame into the current buffers; the caller clears and swaps. Relies on
    // the perspective projection, lighting and depth test set up at start-up.
    void draw() override;
    void reset() override {}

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
