// Shared set-up for tests that run games and draw them in the test window.
#pragma once

#include "tests/harness/x_session.h"

struct ScreenPoint {
    int x;
    int y;
};

// Where a point of eye space lands in the 640 x 480 test window under the
// game's perspective projection.
ScreenPoint projectToWindow(double eyeX, double eyeY, double eyeZ);

// Centre of a board cell's cube on screen.
ScreenPoint cellCentre(int row, int column);

// Lighting as start-up leaves it, the game scene with its overlay and font,
// the fake clock and keys reset and the fake sound's plays forgotten.
void prepareGameDrawing();

bool isLit(const Screenshot& shot, ScreenPoint point, int threshold = 60);
