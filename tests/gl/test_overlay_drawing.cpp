// The in-game overlay skips work that cannot change its pixels: the depth test
// (it lies in front of everything) and, in a window at least as large as the
// picture, its mipmaps. These tests hold it to the full drawing, pixel for
// pixel, and check that it leaves the state it found.
#include "app/shell.h"
#include "render/game_scene.h"
#include "render/ortho_projection.h"
#include "tests/gl/game_test_support.h"
#include "tests/gl/gl_test_environment.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

namespace {

constexpr int NO_PREVIEW = -1;
constexpr int SCORE = 40720;
constexpr float BLOCKER_DISTANCE = 5.0f;
constexpr double BLOCKER_SIZE = 2.0;

struct Viewport {
    int width;
    int height;
};

// Below the picture's 512 texels in height, then at and above it both ways.
constexpr Viewport VIEWPORTS[] = {{640, 480}, {512, 512}, {640, 512}, {1024, 768}};

class OverlayDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override { prepareGameDrawing(); }
    void TearDown() override {
        glEnable(GL_DEPTH_TEST);
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }
};

// Something with depth under the overlay, where its window lets it show.
void drawBlocker() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -BLOCKER_DISTANCE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glutSolidCube(BLOCKER_SIZE);
}

// The overlay with nothing skipped: depth-tested and filtered through its mipmaps.
Screenshot drawFullOverlay() {
    drawBlocker();
    glLoadIdentity();
    pushOrthoProjection(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    gameScene->bindHudTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, OVERLAY_HEIGHT);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(OVERLAY_WIDTH, OVERLAY_HEIGHT);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(OVERLAY_WIDTH, 0);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, 0);
    glEnd();
    glEnable(GL_LIGHTING);
    HudInfo info = {SCORE, NO_PREVIEW};
    gameScene->drawHud(&info);
    glutSwapBuffers();
    return readFrontBuffer();
}

Screenshot drawGameOverlay() {
    drawBlocker();
    HudInfo info = {SCORE, NO_PREVIEW};
    gameScene->drawOverlay(&info);
    glutSwapBuffers();
    return readFrontBuffer();
}

TEST_F(OverlayDrawingTest, ShowsExactlyWhatTheFullDrawingShows) {
    for (const Viewport viewport : VIEWPORTS) {
        reshape(viewport.width, viewport.height);
        const Screenshot full = drawFullOverlay();
        const Screenshot game = drawGameOverlay();
        ASSERT_EQ(full.width(), game.width());
        ASSERT_EQ(full.height(), game.height());
        EXPECT_GT(full.litPixels(0, 0, full.width(), full.height()), 0) << "nothing drawn";
        EXPECT_EQ(differingPixels(full, game), 0)
            << "viewport " << viewport.width << " x " << viewport.height;
    }
}

TEST_F(OverlayDrawingTest, LeavesDepthTestAndFilteringAsItFoundThem) {
    for (const Viewport viewport : VIEWPORTS) {
        for (const bool depthTest : {true, false}) {
            reshape(viewport.width, viewport.height);
            if (depthTest) {
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            gameScene->bindHudTexture();
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

            HudInfo info = {SCORE, NO_PREVIEW};
            gameScene->drawOverlay(&info);

            const std::string where = "viewport " + std::to_string(viewport.width) + " x " +
                                      std::to_string(viewport.height) +
                                      (depthTest ? ", depth test on" : ", depth test off");
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthTest) << where;
            gameScene->bindHudTexture();
            GLint minFilter = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR) << where;
        }
    }
}

// Where the picture is fully transparent the overlay is drawn through the
// scissor, around that area; the scissor is left as it was found.
TEST_F(OverlayDrawingTest, LeavesTheScissorAsItFoundIt) {
    const GLint box[4] = {3, 5, 7, 11};
    for (const Viewport viewport : VIEWPORTS) {
        reshape(viewport.width, viewport.height);
        glScissor(box[0], box[1], box[2], box[3]);
        HudInfo info = {SCORE, NO_PREVIEW};
        gameScene->drawOverlay(&info);

        const std::string where =
            "viewport " + std::to_string(viewport.width) + " x " + std::to_string(viewport.height);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE) << where;
        GLint after[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, after);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(after[i], box[i]) << where;
        }
    }
}

} // namespace
