// A watched game's caption in a real OpenGL window: drawn over a finished
// frame just before its swap, or onto the picture already shown; only its
// band changes, its text shows, and every OpenGL state is as it was.
#include "platform/window.h"
#include "render/scene_setup.h"
#include "render/tile_font.h"
#include "render/watch_line.h"
#include "tests/gl/gl_test_environment.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The backgrounds the caption goes over: bright, so that the band shows dark.
constexpr float BACKGROUNDS[][3] = {{0.8f, 0.7f, 0.3f}, {0.5f, 0.8f, 0.9f}};
int background = 0;
// Above this in all three channels counts as text. Neither background does: the first is about
// 204, 178, 76, and its blue falls well short.
constexpr int WHITE_LEVEL = 200;

// Whether the screenshot pixel (top row first) is in the area (bottom row first).
bool inArea(const ScreenArea& area, int x, int y, int windowHeight) {
    // Screenshots count rows from the top and OpenGL areas from the bottom: in a window 360 high,
    // y 359 becomes 0 and y 0 becomes 359.
    const int fromBottom = windowHeight - 1 - y;
    return x >= area.x && x < area.x + area.width && fromBottom >= area.y &&
           fromBottom < area.y + area.height;
}

// Counts over one pair of screenshots, split by the caption's area. The inside counts may overlap:
// a pixel can be both different and white, or different and darkened.
struct Comparison {
    int differingOutside = 0;
    int differingInside = 0;
    int whiteInside = 0;
    // Inside: not the text, and darker than the background in every channel.
    int darkenedInside = 0;
    int pixelsInside = 0;
};

// Walks the size of `before`, so both screenshots must be equally large. pixelsInside counts only
// the part of the area that lies within the screenshot.
Comparison compare(const Screenshot& before, const Screenshot& after, const ScreenArea& area) {
    Comparison result;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const Rgb p = before.pixel(x, y);
            const Rgb q = after.pixel(x, y);
            const bool differs = p.r != q.r || p.g != q.g || p.b != q.b;
            if (!inArea(area, x, y, before.height())) {
                result.differingOutside += differs ? 1 : 0;
                continue;
            }
            ++result.pixelsInside;
            result.differingInside += differs ? 1 : 0;
            const bool white = q.r > WHITE_LEVEL && q.g > WHITE_LEVEL && q.b > WHITE_LEVEL;
            result.whiteInside += white ? 1 : 0;
            // All three channels must fall, so a mere shift of colour does not count. It needs a
            // picture with no channel at zero, which the background and its shapes provide.
            result.darkenedInside += q.r < p.r && q.g < p.g && q.b < p.b ? 1 : 0;
        }
    }
    return result;
}

// A frame on the bright background with a few coloured shapes, drawn into
// the back buffer with depth, as a game's frame would be.
void drawBackground() {
    // Clearing ignores the viewport, so the bars beside a smaller picture become bright too and a
    // caption straying into them would be noticed.
    const float* colour = BACKGROUNDS[background];
    glClearColor(colour[0], colour[1], colour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear colour is not among the attributes pushed below, so it is put back by hand.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // With both matrices at identity the vertices are clip coordinates, whatever projection a test
    // has set. Each push has its pop under the same matrix mode.
    glPushMatrix();
    glLoadIdentity();
    // Saves the enable switches and the current colour, so the changes made for the shapes do not
    // leak into the state a test set up.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    glColor3f(0.1f, 0.9f, 0.2f);
    // Under the default depth range, z 0.2 is stored as depth 0.6 and the other triangle's -0.3 as
    // 0.35, so the depth buffer holds more than its cleared value.
    glVertex3f(-1.0f, -1.0f, 0.2f);
    glVertex3f(1.0f, -1.0f, 0.2f);
    glVertex3f(0.0f, 0.0f, 0.2f);
    glColor3f(0.2f, 0.3f, 0.9f);
    glVertex3f(-1.0f, 1.0f, -0.3f);
    glVertex3f(-0.2f, -0.9f, -0.3f);
    glVertex3f(-0.6f, -0.9f, -0.3f);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The caption the hook draws, for the frames shown while it is set.
std::string hookText;

// The hook takes no arguments, so the text comes through hookText, which showFrame fills before
// the swap.
void drawHookCaption() {
    drawWatchLine(hookText.c_str());
}

// Null and "" differ: null shows the frame with no hook at all, while "" still runs drawWatchLine
// with an empty text. The hook is removed after the swap, so later swaps draw no caption.
void showFrame(const char* caption) {
    hookText = caption != nullptr ? caption : "";
    gameWindow::onEachFrameDrawn(caption != nullptr ? drawHookCaption : nullptr);
    drawBackground();
    gameWindow::swapBuffers();
    gameWindow::onEachFrameDrawn(nullptr);
}

Screenshot shownFrame(const char* caption) {
    showFrame(caption);
    return readFrontBuffer();
}

std::vector<GLuint> depthOf(const ScreenArea& area) {
    std::vector<GLuint> depth(static_cast<std::size_t>(area.width * area.height));
    glReadPixels(area.x, area.y, area.width, area.height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 depth.data());
    return depth;
}

// Every OpenGL state the caption's drawing touches or might, as numbers.
std::vector<double> glStateNow() {
    // Values are added in a fixed order, so an index in a failure names a state: 0 to 13 are the
    // switches, 14 to 29 the single integers, and 56 to 103 the three matrices. Index 17, for
    // instance, is the matrix mode.
    std::vector<double> state;
    for (GLenum capability :
         {GL_LIGHTING, GL_LIGHT0, GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_TEXTURE_2D,
          GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_FOG,
          GL_STENCIL_TEST, GL_NORMALIZE, GL_COLOR_MATERIAL}) {
        state.push_back(glIsEnabled(capability));
    }
    for (GLenum integer :
         {GL_BLEND_SRC, GL_BLEND_DST, GL_CULL_FACE_MODE, GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D,
          GL_DRAW_BUFFER, GL_READ_BUFFER, GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, GL_SHADE_MODEL,
          GL_DEPTH_FUNC, GL_PROJECTION_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH,
          GL_TEXTURE_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH}) {
        GLint value = 0;
        glGetIntegerv(integer, &value);
        state.push_back(value);
    }
    GLint four[4] = {};
    for (GLenum quad : {GL_VIEWPORT, GL_POLYGON_MODE, GL_SCISSOR_BOX}) {
        // GL_POLYGON_MODE fills only two of the four; the other two still hold the viewport's
        // width and height. That is harmless to the comparison, as both readings go through the
        // same order.
        glGetIntegerv(quad, four);
        state.insert(state.end(), four, four + 4);
    }
    GLboolean flags[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, flags);
    state.insert(state.end(), flags, flags + 4);
    glGetBooleanv(GL_DEPTH_WRITEMASK, flags);
    state.push_back(flags[0]);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    state.push_back(envMode);
    GLfloat values[16] = {};
    for (GLenum vector : {GL_CURRENT_COLOR, GL_COLOR_CLEAR_VALUE}) {
        glGetFloatv(vector, values);
        state.insert(state.end(), values, values + 4);
    }
    for (GLenum matrix : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX}) {
        // Reads the top of each stack. The stack depths are recorded above, so a push left without
        // its pop shows even when the matrices are equal.
        glGetFloatv(matrix, values);
        state.insert(state.end(), values, values + 16);
    }
    return state;
}

class WatchLineTest : public ::testing::Test {
  protected:
    // The font's display lists are needed before any caption is drawn, and building them once
    // serves the whole suite.
    static void SetUpTestSuite() { smallFont.buildLists(); }

    void SetUp() override {
        // Waiting window events are handled before the picture is placed, not in the middle of a
        // test.
        pumpWindowEvents();
        drawPictureIn({0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT});
        glColor3f(1.0f, 1.0f, 1.0f);
    }

    // Tests move the picture and may end early at a failed ASSERT, so the hook and the placement
    // are put back here.
    void TearDown() override {
        background = 0;
        gameWindow::onEachFrameDrawn(nullptr);
        drawPictureIn({0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT});
    }
};

TEST_F(WatchLineTest, CaptionChangesOnlyItsBandAndShowsItsTextOnADarkBand) {
    const Screenshot plain = shownFrame(nullptr);
    for (const char* text : {"ALICE 1200 2X", "DEMO ALICE 1200", "PAUSED"}) {
        SCOPED_TRACE(text);
        const ScreenArea area = watchLineArea(text);
        // An empty area would leave nothing to count inside, so the test stops here with a clearer
        // failure.
        ASSERT_GT(area.width, 0);
        ASSERT_GT(area.height, 0);
        const Comparison c = compare(plain, shownFrame(text), area);
        EXPECT_EQ(c.differingOutside, 0);
        EXPECT_GT(c.whiteInside, 20) << "the text shows";
        // Most of the band is not text: the picture under it shows darkened.
        EXPECT_GT(c.darkenedInside, c.pixelsInside / 2);
    }
    // Each text its own picture.
    EXPECT_GT(differingPixels(shownFrame("ALICE 1200"), shownFrame("BORIS 1200")), 0);
    EXPECT_EQ(differingPixels(shownFrame(""), plain), 0) << "an empty caption draws nothing";
}

TEST_F(WatchLineTest, CaptionSitsCentredNearTheBottomOfThePictureBetweenItsBars) {
    struct Case {
        const char* what;
        ScreenArea picture;
    };
    const Case cases[] = {
        {"the whole window", {0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT}},
        {"bars at the sides", {80, 0, 480, 360}},
        {"bars above and below", {0, 60, 640, 300}},
    };
    const char* text = "ALICE 1200 2X";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the picture the caption is laid out in, so the area has to be asked for again
        // after it.
        drawPictureIn(c.picture);
        const ScreenArea area = watchLineArea(text);
        EXPECT_GE(area.x, c.picture.x);
        EXPECT_LE(area.x + area.width, c.picture.x + c.picture.width);
        // Divided by 2.0 so that an odd width keeps its half pixel; one pixel of rounding is
        // allowed. With bars at the sides the centre is 80 + 480 / 2 = 320.
        EXPECT_NEAR(area.x + area.width / 2.0, c.picture.x + c.picture.width / 2.0, 1.0);
        EXPECT_GE(area.y, c.picture.y);
        // The gap must stay below a twentieth of the picture's height: under 18 pixels for 360,
        // under 15 for 300.
        EXPECT_LT(area.y - c.picture.y, c.picture.height / 20) << "near the bottom edge";
        EXPECT_LT(area.width, c.picture.width / 2);

        // What it draws stays inside that area.
        drawBackground();
        // Nothing is swapped in this part: the caption is drawn directly, so both pictures are
        // read from the back buffer.
        const Screenshot before = readBackBuffer();
        drawWatchLine(text);
        const Comparison drawn = compare(before, readBackBuffer(), area);
        EXPECT_EQ(drawn.differingOutside, 0);
        EXPECT_GT(drawn.whiteInside, 0);
    }
}

TEST_F(WatchLineTest, TooLongATextIsCutToThePicture) {
    const std::string longText(200, 'W');
    const ScreenArea area = watchLineArea(longText.c_str());
    EXPECT_GE(area.x, 0);
    EXPECT_LE(area.x + area.width, GL_TEST_WINDOW_WIDTH);
    const Screenshot plain = shownFrame(nullptr);
    // The area fitting the window is not enough: the glyphs drawn must also stop at its edges.
    EXPECT_EQ(compare(plain, shownFrame(longText.c_str()), area).differingOutside, 0);
}

TEST_F(WatchLineTest, EveryOpenGlStateIsAsItWas) {
    // A state unlike the one the caption draws in, in every respect it sets.
    drawBackground();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glColor4f(0.3f, 0.4f, 0.5f, 0.6f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // A matrix unlike identity, as the next two are, so one reset to identity instead of restored
    // would show.
    glScalef(2.0f, 3.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -1.0, 1.0, 1.5, 100.0);
    // The matrix mode left as a screen may leave it.

    const ScreenArea area = watchLineArea("ALICE 1200 2X");
    // Taken after the area is asked for, so the comparison covers the two drawing calls alone.
    const std::vector<double> before = glStateNow();
    const std::vector<GLuint> depthBefore = depthOf(area);
    drawWatchLine("ALICE 1200 2X");
    drawWatchLineOnShownPicture("ALICE 1200 2X");
    const std::vector<double> after = glStateNow();
    EXPECT_EQ(depthOf(area), depthBefore) << "the depth buffer is the frame's";
    // Stops here if the lengths differ, since the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Compared exactly: a state that was saved and restored, or never touched, reads back as
        // the same number.
        EXPECT_EQ(after[i], before[i]) << "state value " << i;
    }

    // Back to the state the other tests start from.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Modelview comes last because the matrix mode is itself a state the next test inherits.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(WatchLineTest, CaptionOnTheShownPictureChangesOnlyItsBand) {
    // The hook draws on every frame, with no caption on this one.
    const Screenshot plain = shownFrame("");
    // Shows that an empty caption leaves no trace, so `plain` can stand for the frame without one.
    ASSERT_EQ(differingPixels(plain, shownFrame(nullptr)), 0);
    // The frame just shown had no hook, so drawWatchLine took no part in it. This one passes
    // through the hook again, giving the call below a frame it knows.
    showFrame("");
    const char* text = "PAUSED";
    ASSERT_TRUE(drawWatchLineOnShownPicture(text));
    const Screenshot shown = readFrontBuffer();

    const Comparison c = compare(plain, shown, watchLineArea(text));
    EXPECT_EQ(c.differingOutside, 0);
    EXPECT_GT(c.whiteInside, 20) << "the caption shows on the screen";
    EXPECT_GT(c.darkenedInside, c.pixelsInside / 2);
    // As if it had been drawn before the swap.
    EXPECT_EQ(differingPixels(shown, shownFrame(text)), 0);
}

TEST_F(WatchLineTest, CaptionOnTheShownPictureReplacesTheOneBeforeIt) {
    // The expected pictures are made by drawing each caption before the swap; the cases must reach
    // the same pixels by drawing on the shown picture.
    const Screenshot plain = shownFrame("");
    const Screenshot paused = shownFrame("PAUSED");
    const Screenshot named = shownFrame("ALICE 1200 2X");
    struct Case {
        const char* what;
        const char* shownWith; // the caption drawn before the swap
        std::vector<const char*> drawnOn;
        // Refers to the screenshots above, which must outlive the cases; none of them is copied.
        const Screenshot& expected;
    };
    const Case cases[] = {
        {"the same caption again and again", "", {"PAUSED", "PAUSED", "PAUSED"}, paused},
        {"a longer one after a shorter", "", {"PAUSED", "ALICE 1200 2X"}, named},
        {"a shorter one after a longer", "", {"ALICE 1200 2X", "PAUSED"}, paused},
        {"over the caption drawn before the swap", "ALICE 1200 2X", {"PAUSED"}, paused},
        {"taken away", "PAUSED", {""}, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showFrame(c.shownWith);
        // No swap comes between these calls, so each must undo the one before. Otherwise "PAUSED"
        // drawn three times would darken its band three times, and a shorter text would leave the
        // ends of a longer one.
        for (const char* text : c.drawnOn) {
            EXPECT_TRUE(drawWatchLineOnShownPicture(text));
        }
        EXPECT_EQ(differingPixels(readFrontBuffer(), c.expected), 0);
    }
}

TEST_F(WatchLineTest, ShownPictureOfAnotherPlaceIsLeftAlone) {
    // The frame drawWatchLine knows was drawn for another picture than the
    // viewport now places.
    showFrame("ALICE 1200 2X");
    const Screenshot shown = readFrontBuffer();
    // Moves the picture after the frame was shown, so that frame no longer matches the placement.
    // The call must then answer false and leave the screen untouched, even with a caption already
    // on it.
    drawPictureIn({80, 0, 480, 360});
    EXPECT_FALSE(drawWatchLineOnShownPicture("PAUSED"));
    EXPECT_EQ(differingPixels(readFrontBuffer(), shown), 0);
}

} // namespace
