// In-process OpenGL tests run against a real context: a 640 x 480 GLUT window on
// a private X server started once per test process.
#pragma once

#include "tests/harness/x_session.h"

// What the window shows after the last swap, top row first; the window fills
// the private screen.
Screenshot readFrontBuffer();

// Lets GLUT handle pending window events (mapping, resizes).
void pumpWindowEvents();

constexpr int GL_TEST_WINDOW_WIDTH = 640;
constexpr int GL_TEST_WINDOW_HEIGHT = 480;
