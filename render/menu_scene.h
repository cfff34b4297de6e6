// The menu's 3D background: the box carrying the menu picture, and in front of
// it the translucent chrome bar and the two spinning tori at the highlighted
// entry's height. The entries' names are part of the picture.
#pragma once

#include "render/kept_areas.h"
#include "render/texture.h"

#include <array>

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
    // The same from pictures already read (readJpeg), uploaded here.
    void loadBackgroundTexture(PictureReading reading);
    void loadChromeTexture(PictureReading reading);

    // One frame into the current buffers; the caller clears and swaps. Relies on
    // the perspective projection, lighting and depth test set up at start-up.
    void draw() override;
    // A frame of a menu left alone, into the back buffer: the given areas from
    // spinningAreas() only, each left as a whole frame would leave it. The first
    // such frame after a whole one draws the box and bar there and keeps a copy;
    // later ones put the copy back and draw only the tori over it.
    void drawSpinningAreas(const std::array<ScreenArea, TORUS_COUNT>& areas);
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

  private:
    KeptAreas settled; // the box and bar under the tori's areas
    void drawBox();
    // The state the bar and tori are drawn in, set under the box's transform.
    void beginChrome();
    void drawBar();
    // Both tori, each clipped to its area when areas are given; turns them on.
    void drawTori(const std::array<ScreenArea, TORUS_COUNT>* areas);
    void endChrome();
};

// Angle of the tori in degrees; turns on with every frame drawn and is never wrapped.
extern float torusAngle;
