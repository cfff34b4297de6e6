/*
 * Works out where eye-space points and board cells fall in the test window, brings the shared game
 * globals and fakes to a known start, and judges brightness in a screenshot. Tests prepare first,
 * draw a frame, then sample it at the projected points. The scene is built on the first
 * preparation and reused by later ones in the process.
 */
#include "tests/gl/game_test_support.h"

#include "app/shell.h"
#include "game/brick.h"
#include "game/game.h"
#include "render/game_scene.h"
#include "render/scene_setup.h"
#include "tests/fake/fake_platform.h"
#include "tests/fake/fake_sound_device.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int SAMPLE_RADIUS = 2;

} // namespace

ScreenPoint projectToWindow(double eyeX, double eyeY, double eyeZ) {
    // One focal factor serves both axes, so the projection is taken to have aspect ratio 1; eyeZ
    // must be negative, and a point on the view axis lands at (320, 240).
    const double focal = 1.0 / std::tan(SCENE_FIELD_OF_VIEW_DEGREES / 2.0 * PI / 180.0);
    const double ndcX = focal * eyeX / -eyeZ;
    const double ndcY = focal * eyeY / -eyeZ;
    return {static_cast<int>(std::lround((ndcX + 1.0) / 2.0 * GL_TEST_WINDOW_WIDTH)),
            static_cast<int>(std::lround((1.0 - ndcY) / 2.0 * GL_TEST_WINDOW_HEIGHT))};
}

ScreenPoint cellCentre(int row, int column) {
    return projectToWindow(BOARD_ORIGIN_X + column * CELL_PITCH, BOARD_ORIGIN_Y - row * CELL_PITCH,
                           BOARD_ORIGIN_Z);
}

void prepareGameDrawing() {
    fakePlatform::reset();
    fakeSound::clearPlays();
    lastFallTime = 0;
    lastBrickKeyTime = 0;
    lastStyleKeyTime = 0;
    displayStyle = 0;
    // Start-up sets the light with the fresh context's identity matrix, so the
    // light sits at the eye; do the same here.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setUpLighting();
    reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    if (gameScene == nullptr) {
        gameScene = new GameScene();
        gameScene->buildFontLists();
        gameScene->loadHudImage("hud.tga");
    }
}

bool isLit(const Screenshot& shot, ScreenPoint point, int threshold) {
    // The threshold applies to the sum of the three averaged channels, not to each one.
    const Rgb colour = shot.average(point.x, point.y, SAMPLE_RADIUS);
    return colour.r + colour.g + colour.b > threshold;
}
