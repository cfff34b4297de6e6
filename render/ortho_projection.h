// The 2D overlay space: x 0..640 from the left, y 0..480 from the top,
// stretched over the whole viewport: the 4:3 picture, or the window with --stretch.
#pragma once

constexpr int OVERLAY_WIDTH = 640;
constexpr int OVERLAY_HEIGHT = 480;

// Pushes the projection and replaces it with the overlay space; resets (does not
// save) the model-view matrix.
void pushOrthoProjection(int left, int top, int right, int bottom);

// Restores the pushed projection and selects the model-view matrix, leaving it as it is.
void popOrthoProjection();
