// The fixed 3D set-up every screen draws under: the light and material that
// start-up sets once, and the perspective projection of the scene.
#pragma once

#include "render/screen_area.h"

// The scene's vertical field of view; the projection's aspect is fixed at 1.0,
// not the window's, so a 4:3 window shows the scene stretched sideways.
constexpr double SCENE_FIELD_OF_VIEW_DEGREES = 65.0;

// Smooth shading, the white shiny front material, light 0 at (0, 1, 1), no
// ambient light; lighting, light 0, depth test and back-face culling on.
void setUpLighting();

// Replaces the projection with the scene's perspective and the model-view
// matrix with the camera's, 10 units back from the origin.
void setSceneProjection();

// The scene and the overlay are drawn for a 4:3 picture: the largest 4:3 area
// centred in a window of this size, leaving black bars at the sides of a wider
// window or above and below a taller one.
constexpr int PICTURE_ASPECT_WIDTH = 4;
constexpr int PICTURE_ASPECT_HEIGHT = 3;
ScreenArea centredPicture(int windowWidth, int windowHeight);
// Draws the scene and the overlay into `picture` of the window from now on.
void drawPictureIn(const ScreenArea& picture);
