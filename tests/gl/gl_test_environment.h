// In-process OpenGL tests run against a real context: a 640 x 480 GLUT window on
// a private X server started once per test process.
#pragma once

#include "tests/harness/x_session.h"

#include <climits>

// What the window shows after the last swap, top row first; the window fills
// the private screen.
Screenshot readFrontBuffer();

// What has been drawn into the back buffer so far, top row first, read through
// OpenGL so that nothing but the program's own drawing decides the result.
Screenshot readBackBuffer();

// Pixels that differ in any channel, in the columns from x0 up to (not with) x1.
int differingPixels(const Screenshot& a, const Screenshot& b, int x0 = 0, int x1 = INT_MAX);

// Lets GLUT handle pending window events (mapping, resizes).
void pumpWindowEvents();

constexpr int GL_TEST_WINDOW_WIDTH = 640;
constexpr int GL_TEST_WINDOW_HEIGHT = 480;
