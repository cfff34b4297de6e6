// The menu scene in a real OpenGL context: where the bar and the tori land on
// the screen, how the tori turn from frame to frame, and the state a frame
// leaves behind for whatever draws next.
#include "render/menu_scene.h"

#include "app/shell.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The perspective set by reshape, and where the scene puts the bar in eye space.
constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double BOX_SCALE_XY = 1.8;
constexpr double BAR_EYE_DISTANCE = 8.0;
constexpr double TORUS_EYE_X = 3.6;
constexpr double BAR_HALF_WIDTH_EYE = 2.88;
constexpr double BAR_HALF_HEIGHT_EYE = 0.54;
constexpr double PI = 3.14159265358979323846;

constexpr float ENTRY_HEIGHTS[] = {0.9f, 0.0f, -0.87f, -1.75f};
constexpr double ENTRY_EYE_HEIGHTS[] = {1.62, 0.0, -1.566, -3.15};
constexpr int ENTRY_COUNT = 4;

constexpr int BRIGHT = 60;          // channel sum of a lit pixel over the black box
constexpr double PIXEL_SLACK = 2.0; // rasterisation and perspective of the bar's depth
constexpr int FEEDBACK_FLOATS = 1 << 17;

double focalLength() {
    return 1.0 / std::tan(FIELD_OF_VIEW_DEGREES / 2.0 * PI / 180.0);
}

// Window row (from the top) and column where a point at eye depth BAR_EYE_DISTANCE lands.
double screenRow(double eyeY) {
    const double ndcY = eyeY * focalLength() / BAR_EYE_DISTANCE;
    return (1.0 - ndcY) / 2.0 * GL_TEST_WINDOW_HEIGHT;
}

double screenColumn(double eyeX) {
    const double ndcX = eyeX * focalLength() / BAR_EYE_DISTANCE;
    return (1.0 + ndcX) / 2.0 * GL_TEST_WINDOW_WIDTH;
}

bool lit(const Rgb& c) {
    return c.r + c.g + c.b > BRIGHT;
}

struct Band {
    int first = -1;
    int last = -1;
    double centre() const { return (first + last) / 2.0; }
};

// The rows lit in one column, which must form one unbroken band.
Band litBand(const Screenshot& shot, int column) {
    Band band;
    for (int y = 0; y < shot.height(); ++y) {
        if (lit(shot.pixel(column, y))) {
            if (band.first < 0) {
                band.first = y;
            } else {
                EXPECT_EQ(band.last, y - 1) << "gap in the lit band of column " << column;
            }
            band.last = y;
        }
    }
    return band;
}

struct Vertex {
    double x; // window coordinates, from the left
    double y; // from the bottom
    double z; // depth, larger is farther
};
using Polygon = std::vector<Vertex>;

class MenuSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        // Start-up's lighting, but with light 0 off and no ambient, so the box
        // stays black and only the chrome shows.
        const GLfloat none[] = {0.0f, 0.0f, 0.0f, 1.0f};
        glEnable(GL_NORMALIZE);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        torusAngle = 0.0f;
    }

    // The scene leaves a white emission behind; take it away so the box stays black.
    void darkenMaterial() {
        const GLfloat none[] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
        glMaterialfv(GL_FRONT, GL_EMISSION, none);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    }

    Screenshot drawFrame(float highlightY) {
        darkenMaterial();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.highlightY = highlightY;
        scene.draw();
        Screenshot shot = readBackBuffer();
        glutSwapBuffers();
        return shot;
    }

    // Every polygon of one frame, in drawing order, as OpenGL's feedback reports it.
    std::vector<Polygon> capturePolygons(float highlightY) {
        darkenMaterial();
        std::vector<GLfloat> buffer(FEEDBACK_FLOATS);
        glFeedbackBuffer(FEEDBACK_FLOATS, GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        scene.highlightY = highlightY;
        scene.draw();
        const GLint used = glRenderMode(GL_RENDER);
        EXPECT_GT(used, 0) << "feedback buffer overflowed or stayed empty";
        std::vector<Polygon> polygons;
        for (GLint i = 0; i < used;) {
            const GLfloat token = buffer[static_cast<std::size_t>(i++)];
            if (token != GL_POLYGON_TOKEN) {
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
            const int count = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
            Polygon polygon;
            for (int k = 0; k < count; ++k, i += 3) {
                const std::size_t at = static_cast<std::size_t>(i);
                polygon.push_back({buffer[at], buffer[at + 1], buffer[at + 2]});
            }
            polygons.push_back(polygon);
        }
        return polygons;
    }

    MenuScene scene;
};

TEST_F(MenuSceneTest, BarSitsAtTheProjectedHeightOfEachEntry) {
    const int centreColumn = GL_TEST_WINDOW_WIDTH / 2;
    const double barHalfHeight = screenRow(0.0) - screenRow(BAR_HALF_HEIGHT_EYE);
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        // Whatever matrix the previous drawing left must not move the scene.
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1.0f, -2.0f, 0.5f);
        const Screenshot shot = drawFrame(ENTRY_HEIGHTS[entry]);
        const Band band = litBand(shot, centreColumn);
        ASSERT_GE(band.first, 0) << "no bar in the centre column";
        EXPECT_NEAR(band.centre(), screenRow(ENTRY_EYE_HEIGHTS[entry]), PIXEL_SLACK);
        EXPECT_NEAR((band.last - band.first + 1) / 2.0, barHalfHeight, PIXEL_SLACK);

        // Translucent over the black box: the bar lets it show through.
        const Rgb inside = shot.pixel(centreColumn, static_cast<int>(band.centre()));
        EXPECT_GT(inside.r, BRIGHT / 3);
        EXPECT_LT(inside.r, 200) << "the bar should be translucent";
    }
}

TEST_F(MenuSceneTest, BarSpansTheMiddleAndTheToriSitAtItsEnds) {
    const Screenshot shot = drawFrame(ENTRY_HEIGHTS[1]);
    const int row = static_cast<int>(std::lround(screenRow(0.0)));
    int firstLit = -1;
    int lastLit = -1;
    for (int x = 0; x < shot.width(); ++x) {
        if (lit(shot.pixel(x, row))) {
            firstLit = firstLit < 0 ? x : firstLit;
            lastLit = x;
        }
    }
    // The tori reach past the bar's ends, symmetric about the middle.
    EXPECT_LT(firstLit, screenColumn(-BAR_HALF_WIDTH_EYE) - PIXEL_SLACK);
    EXPECT_GT(lastLit, screenColumn(BAR_HALF_WIDTH_EYE) + PIXEL_SLACK);
    EXPECT_NEAR(firstLit + lastLit, GL_TEST_WINDOW_WIDTH - 1, 2 * PIXEL_SLACK);
    for (const double torusX : {-TORUS_EYE_X, TORUS_EYE_X}) {
        EXPECT_TRUE(lit(shot.average(static_cast<int>(screenColumn(torusX)), row, 1)))
            << "no torus at eye x " << torusX;
    }
}

TEST_F(MenuSceneTest, TwoFramesDifferOnlyByTheTori) {
    const Screenshot first = drawFrame(ENTRY_HEIGHTS[0]);
    EXPECT_FLOAT_EQ(torusAngle, 5.0f);
    const Screenshot second = drawFrame(ENTRY_HEIGHTS[0]);
    EXPECT_FLOAT_EQ(torusAngle, 10.0f);

    const int leftEdge = static_cast<int>(screenColumn(-TORUS_EYE_X)) + 60;
    const int rightEdge = static_cast<int>(screenColumn(TORUS_EYE_X)) - 60;
    EXPECT_EQ(differingPixels(first, second, leftEdge, rightEdge), 0) << "the bar moved";
    EXPECT_GT(differingPixels(first, second, 0, leftEdge), 0) << "the left torus did not turn";
    EXPECT_GT(differingPixels(first, second, rightEdge, GL_TEST_WINDOW_WIDTH), 0)
        << "the right torus did not turn";
}

TEST_F(MenuSceneTest, ToriTurnInOppositeSensesAndTheAngleIsNeverWrapped) {
    torusAngle = 390.0f; // 30 degrees on, far past a full turn
    const std::vector<Polygon> polygons = capturePolygons(ENTRY_HEIGHTS[2]);
    EXPECT_FLOAT_EQ(torusAngle, 395.0f);

    // Drawing order ends with the left torus, then the right one, each of the same
    // mesh; the right one is the trailing run lying wholly right of the bar's end.
    const double rightOfBar = screenColumn(BAR_HALF_WIDTH_EYE) - 2 * PIXEL_SLACK - 20;
    const double leftOfBar = screenColumn(-BAR_HALF_WIDTH_EYE) + 2 * PIXEL_SLACK + 20;
    std::size_t rightCount = 0;
    for (auto it = polygons.rbegin(); it != polygons.rend(); ++it, ++rightCount) {
        bool right = true;
        for (const Vertex& v : *it) {
            right = right && v.x > rightOfBar;
        }
        if (!right) {
            break;
        }
    }
    ASSERT_GT(rightCount, 0u);
    ASSERT_GE(polygons.size(), 2 * rightCount);
    const std::vector<Polygon> right(polygons.end() - static_cast<long>(rightCount),
                                     polygons.end());
    const std::vector<Polygon> left(polygons.end() - static_cast<long>(2 * rightCount),
                                    polygons.end() - static_cast<long>(rightCount));

    // Turning a torus about the vertical axis pushes one side of it back: the right
    // side for the left torus (positive turn), the left side for the right one.
    auto depthSlope = [](const std::vector<Polygon>& mesh, double& meanX, double& meanY) {
        double sx = 0, sz = 0, sxx = 0, sxz = 0, sy = 0;
        double n = 0;
        for (const Polygon& polygon : mesh) {
            for (const Vertex& v : polygon) {
                sx += v.x;
                sy += v.y;
                sz += v.z;
                sxx += v.x * v.x;
                sxz += v.x * v.z;
                n += 1;
            }
        }
        meanX = sx / n;
        meanY = sy / n;
        return (sxz - sx * sz / n) / (sxx - sx * sx / n);
    };
    double leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    const double leftSlope = depthSlope(left, leftX, leftY);
    const double rightSlope = depthSlope(right, rightX, rightY);
    for (const Polygon& polygon : left) {
        for (const Vertex& v : polygon) {
            ASSERT_LT(v.x, leftOfBar) << "the run before the right torus is not the left torus";
        }
    }
    EXPECT_GT(leftSlope, 0.0);
    EXPECT_LT(rightSlope, 0.0);
    EXPECT_NEAR(leftSlope, -rightSlope, std::abs(leftSlope) * 0.05);

    const double rowFromBottom = GL_TEST_WINDOW_HEIGHT - screenRow(ENTRY_EYE_HEIGHTS[2]);
    EXPECT_NEAR(leftX, screenColumn(-TORUS_EYE_X), PIXEL_SLACK);
    EXPECT_NEAR(rightX, screenColumn(TORUS_EYE_X), PIXEL_SLACK);
    EXPECT_NEAR(leftY, rowFromBottom, PIXEL_SLACK);
    EXPECT_NEAR(rightY, rowFromBottom, PIXEL_SLACK);
}

// The tori are drawn without the depth test, which gives the tested pixels only
// while every part of them lies nearer than the box (the only depth written
// under them) wherever they can show, at every entry and turn.
TEST_F(MenuSceneTest, ToriLieNearerThanTheBoxAtEveryEntryAndTurn) {
    for (const float highlightY : ENTRY_HEIGHTS) {
        for (const float angle : {0.0f, 35.0f, 90.0f, 125.0f, 160.0f}) {
            SCOPED_TRACE("highlight " + std::to_string(highlightY) + ", angle " +
                         std::to_string(angle));
            scene.highlightY = highlightY;
            const auto areas = scene.spinningAreas();
            torusAngle = angle;
            const std::vector<Polygon> polygons = capturePolygons(highlightY);

            torusAngle = angle;
            darkenMaterial();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene.draw();
            for (const ScreenArea& area : areas) {
                std::vector<GLfloat> depths(static_cast<std::size_t>(area.width) *
                                            static_cast<std::size_t>(area.height));
                glReadPixels(area.x, area.y, area.width, area.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                             depths.data());
                const GLfloat nearestBox = *std::min_element(depths.begin(), depths.end());
                // The box and the bar reach beyond each area; only a torus lies inside.
                double farthestTorus = 0.0;
                int torusPolygons = 0;
                for (const Polygon& polygon : polygons) {
                    bool inside = true;
                    double farthest = 0.0;
                    for (const Vertex& v : polygon) {
                        inside = inside && v.x >= area.x && v.x <= area.x + area.width &&
                                 v.y >= area.y && v.y <= area.y + area.height;
                        farthest = std::max(farthest, v.z);
                    }
                    if (inside) {
                        ++torusPolygons;
                        farthestTorus = std::max(farthestTorus, farthest);
                    }
                }
                EXPECT_GT(torusPolygons, 0);
                EXPECT_LT(farthestTorus, nearestBox);
            }
            glutSwapBuffers();
        }
    }
}

TEST_F(MenuSceneTest, FrameLeavesItsChromeStateBehind) {
    const float highlightY = ENTRY_HEIGHTS[3];
    torusAngle = 40.0f;
    drawFrame(highlightY);
    EXPECT_FLOAT_EQ(torusAngle, 45.0f);

    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint cullFace = 0;
    GLboolean depthWrites = GL_FALSE;
    GLint blendSource = 0;
    GLint blendDestination = 0;
    GLint stackDepth = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
    EXPECT_EQ(cullFace, GL_FRONT);
    EXPECT_EQ(depthWrites, GL_TRUE);
    EXPECT_EQ(blendSource, GL_SRC_ALPHA);
    EXPECT_EQ(blendDestination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(stackDepth, 1) << "pushes and pops must pair up";

    GLfloat diffuse[4];
    GLfloat emission[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    EXPECT_FLOAT_EQ(diffuse[3], 0.4f);
    EXPECT_FLOAT_EQ(emission[0], 1.0f);
    EXPECT_FLOAT_EQ(emission[3], 0.5f);

    // Light 1 was given under the box's transform: 14 units away, at the bar's
    // height, shining back towards the viewer.
    GLfloat position[4];
    GLfloat direction[3];
    GLfloat cutoff = 0;
    GLfloat exponent = 0;
    GLfloat attenuation[3];
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT1, GL_CONSTANT_ATTENUATION, &attenuation[0]);
    glGetLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, &attenuation[1]);
    glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &attenuation[2]);
    EXPECT_NEAR(position[0], 0.0, 1e-5);
    EXPECT_NEAR(position[1], BOX_SCALE_XY * highlightY, 1e-5);
    EXPECT_NEAR(position[2], -14.0, 1e-5);
    EXPECT_NEAR(position[3], 1.0, 1e-5);
    EXPECT_NEAR(direction[0], 0.0, 1e-5);
    EXPECT_NEAR(direction[1], 0.0, 1e-5);
    EXPECT_GT(direction[2], 0.0);
    EXPECT_FLOAT_EQ(cutoff, 45.0f);
    EXPECT_FLOAT_EQ(exponent, 2.0f);
    EXPECT_FLOAT_EQ(attenuation[0], 1.5f);
    EXPECT_FLOAT_EQ(attenuation[1], 0.5f);
    EXPECT_FLOAT_EQ(attenuation[2], 0.2f);

    // The right torus's transform stays current: at its place, turned backwards.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const double turn = 40.0 * PI / 180.0;
    EXPECT_NEAR(m[12], TORUS_EYE_X, 1e-4);
    EXPECT_NEAR(m[13], BOX_SCALE_XY * highlightY, 1e-4);
    EXPECT_NEAR(m[14], -BAR_EYE_DISTANCE, 1e-4);
    EXPECT_NEAR(m[0], BOX_SCALE_XY * std::cos(turn), 1e-4);
    EXPECT_NEAR(m[8], -BOX_SCALE_XY * std::sin(turn), 1e-4);
    EXPECT_NEAR(m[5], BOX_SCALE_XY, 1e-4);
}

} // namespace
