// In-process OpenGL tests run against a real context: a 640 x 480 GLUT window on
// a private X server started once per test process.
#pragma once

#include "tests/harness/x_session.h"

// Reads the window's front buffer (what the last swap showed), top row first.
Screenshot readFrontBuffer();

// Lets GLUT handle pending window events (mapping, resizes).
void pumpWindowEvents();

constexpr int GL_TEST_WINDOW_WIDTH = 640;
constexpr int GL_TEST_WINDOW_HEIGHT = 480;
