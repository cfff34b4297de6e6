// The display pass on the menu, for real: a menu left alone repaints only where
// its tori turn, and the window shows exactly what whole frames would show.
#include <gtest/gtest.h>

#include "app/menu_repaint.h"
#include "app/shell.h"
#include "frontend/app_state.h"
#include "frontend/menu.h"
#include "platform/key_guard.h"
#include "platform/platform.h"
#include "render/scene_setup.h"
#include "render/texture.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/support/temp_directory.h"

#include <GL/freeglut.h>
// After gtest: Xlib's macros would clash with its names.
#include <GL/glx.h>

#include <array>
#include <cstdlib>
#include <functional>

namespace {

constexpr std::uint32_t START_TIME = 100000;
constexpr float START_ANGLE = 40.0f;
constexpr int FRAMES = 10;
constexpr unsigned long PAINT_PIXEL = 0xFF0000; // pure red on the 24-bit screen
// The clock steps this far before each simulated press, so the press falls outside the guard time
// counted from the last menu key.
constexpr std::uint32_t LONGER_THAN_THE_KEY_GUARD = 2 * KEY_GUARD_MS;

// An exact match is enough because the X fill writes the colour unblended and unlit.
bool painted(const Rgb& c) {
    return c.r == 255 && c.g == 0 && c.b == 0;
}

// Something else draws on the whole window, as another program or a lost
// expose would.
void paintWindow() {
    // Xlib draws straight into the visible window, so the paint bypasses the GL back buffer and
    // stays until a frame puts new pixels over it.
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, PAINT_PIXEL);
    XFillRectangle(display, window, gc, 0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    XFreeGC(display, gc);
    // Waits until the server has done the fill, so the next frame cannot be overtaken by it. False
    // keeps queued events for GLUT.
    XSync(display, False);
}

// If outside equals outsideTotal, no pixel beyond the areas was repainted; if inside and outside
// are both 0, the whole window was.
struct PaintCount {
    int inside = 0;  // painted pixels in the tori's areas
    int outside = 0; // painted pixels elsewhere
    int outsideTotal = 0;
};

PaintCount countPaint(const Screenshot& shot,
                      const std::array<ScreenArea, MenuScene::TORUS_COUNT>& areas) {
    PaintCount count;
    for (int row = 0; row < shot.height(); ++row) {
        // In a shot 480 rows high, row 0 becomes y 479 and row 479 becomes y 0.
        const int y = shot.height() - 1 - row; // areas count rows from the bottom
        for (int x = 0; x < shot.width(); ++x) {
            bool inArea = false;
            for (const ScreenArea& a : areas) {
                // The far edges are exclusive: an area at x 10 with width 5 covers columns 10 to
                // 14. A pixel in two areas still counts once.
                inArea =
                    inArea || (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height);
            }
            const bool red = painted(shot.pixel(x, row));
            (inArea ? count.inside : count.outside) += red ? 1 : 0;
            count.outsideTotal += inArea ? 0 : 1;
        }
    }
    return count;
}

class MenuRepaintDrawingTest : public ::testing::Test {
  protected:
    // The menu, its repaint state and the torus angle are globals that outlive a test, so each is
    // put back here. The table-driven test also calls this before every case.
    void SetUp() override {
        fakePlatform::reset();
        fakePlatform::setTime(START_TIME);
        lastMenuKeyTime = 0;
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        setUpLighting();
        mainMenu.scene.loadBackgroundTexture("menu3.jpg", IMAGE_FORMAT_JPEG);
        mainMenu.scene.loadChromeTexture("chrome.jpg", IMAGE_FORMAT_JPEG);
        appState = STATE_MENU;
        // Starts the count of steady frames afresh; the tests below count their frames from this
        // point.
        menuRepaint.otherScreenDrawn();
        torusAngle = START_ANGLE;
    }
    void TearDown() override {
        fakePlatform::releaseAllKeys();
        resizeWindow(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }

  public:
    // Public because the cases call it through a reference to this class, which a derived test may
    // not do with protected members.
    void displayFrames(int count) {
        for (int i = 0; i < count; ++i) {
            display();
        }
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(appState, STATE_MENU);
    }
    void resizeWindow(int width, int height) {
        if (glutGet(GLUT_WINDOW_WIDTH) != width || glutGet(GLUT_WINDOW_HEIGHT) != height) {
            // GLUT only requests the new size here; the events must be pumped before the size can
            // be checked.
            glutReshapeWindow(width, height);
            pumpWindowEvents();
            XSync(glXGetCurrentDisplay(), False);
        }
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), width);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), height);
    }
};

// Partial frames put back a copy of the box and bar taken at the start of their
// run; whatever came before the run, the window must still show what whole
// frames show. The last LAST_FRAMES frames of each case are partial ones.
TEST_F(MenuRepaintDrawingTest, PartialFramesShowWhatWholeFramesShow) {
    constexpr int LAST_FRAMES = 3;
    constexpr int SMALLER_WIDTH = 480;
    constexpr int SMALLER_HEIGHT = 360;
    // The frames count starts after the before step has run and includes the last frames that are
    // compared.
    struct Case {
        const char* what;
        std::function<void(MenuRepaintDrawingTest&)> before;
        int frames;
    };
    // The second case's sum covers the steady whole frames, a full partial run and the whole frame
    // that ends it, so its last three frames belong to the next run.
    const Case cases[] = {
        {"a menu just opened", [](MenuRepaintDrawingTest&) {}, FRAMES},
        {"a later run of partial frames", [](MenuRepaintDrawingTest&) {},
         MenuRepaint::STEADY_FRAMES_NEEDED + MenuRepaint::LONGEST_PARTIAL_RUN + 1 + LAST_FRAMES},
        {"the highlight moved",
         [](MenuRepaintDrawingTest& test) {
             test.displayFrames(FRAMES);
             fakePlatform::advance(LONGER_THAN_THE_KEY_GUARD);
             fakePlatform::setKeyDown(VK_DOWN, true);
             test.displayFrames(1);
             // Released after a single frame, so the highlight moves by one entry only.
             fakePlatform::setKeyDown(VK_DOWN, false);
             ASSERT_EQ(mainMenu.selectedEntry(), 1);
         },
         FRAMES},
        {"another screen drew",
         [](MenuRepaintDrawingTest& test) {
             test.displayFrames(FRAMES);
             glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
             glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
             // The clear colour is lasting GL state; left red, it would tint the later clears.
             glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
             glutSwapBuffers();
             menuRepaint.otherScreenDrawn();
         },
         FRAMES},
        {"the window was resized",
         [](MenuRepaintDrawingTest& test) {
             test.displayFrames(FRAMES);
             test.resizeWindow(SMALLER_WIDTH, SMALLER_HEIGHT);
         },
         FRAMES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.before(*this);
        displayFrames(c.frames - LAST_FRAMES);
        // Each scene draw turns the tori by 5 degrees, so the whole frames must start from this
        // same angle. From 75, three frames are drawn at 75, 80 and 85, and the last is the one
        // compared.
        const float angle = torusAngle;
        displayFrames(LAST_FRAMES);
        const Screenshot shown = readFrontBuffer();

        torusAngle = angle;
        for (int i = 0; i < LAST_FRAMES; ++i) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            mainMenu.scene.draw();
            glutSwapBuffers();
        }
        const Screenshot whole = readFrontBuffer();

        EXPECT_EQ(differingPixels(shown, whole), 0);
        TearDown();
    }
}

TEST_F(MenuRepaintDrawingTest, AnIdleMenuRepaintsOnlyAroundTheToriUntilTheRunEnds) {
    // Exactly enough steady frames for the next one to be partial.
    displayFrames(MenuRepaint::STEADY_FRAMES_NEEDED);
    const auto areas = mainMenu.scene.spinningAreas();
    for (const ScreenArea& a : areas) {
        EXPECT_GT(a.width, 0);
        EXPECT_LT(a.width * a.height, GL_TEST_WINDOW_WIDTH * GL_TEST_WINDOW_HEIGHT / 10)
            << "a torus's area is a small part of the window";
    }

    paintWindow();
    displayFrames(1);
    PaintCount count = countPaint(readFrontBuffer(), areas);
    EXPECT_EQ(count.inside, 0) << "the tori's areas are repainted";
    EXPECT_EQ(count.outside, count.outsideTotal) << "nothing else is";

    // One less than the full run, because the frame after the painting was already its first.
    displayFrames(MenuRepaint::LONGEST_PARTIAL_RUN - 1);
    count = countPaint(readFrontBuffer(), areas);
    EXPECT_EQ(count.outside, count.outsideTotal) << "still partial at the end of the run";

    displayFrames(1);
    count = countPaint(readFrontBuffer(), areas);
    EXPECT_EQ(count.inside + count.outside, 0) << "the frame after the run is whole";
}

TEST_F(MenuRepaintDrawingTest, AMovedHighlightRepaintsTheWholeWindow) {
    // The extra frame is partial, so the key press interrupts a run already under way.
    displayFrames(MenuRepaint::STEADY_FRAMES_NEEDED + 1);
    const auto areas = mainMenu.scene.spinningAreas();
    paintWindow();

    fakePlatform::advance(LONGER_THAN_THE_KEY_GUARD);
    fakePlatform::setKeyDown(VK_DOWN, true);
    displayFrames(1);
    fakePlatform::setKeyDown(VK_DOWN, false);
    ASSERT_EQ(mainMenu.selectedEntry(), 1);

    // The two counts together cover the whole window, so it does not matter that the areas were
    // taken before the highlight moved.
    const PaintCount count = countPaint(readFrontBuffer(), areas);
    EXPECT_EQ(count.inside + count.outside, 0);
}

// An idle menu with no kept game and no shipped demo asks for a demo that
// cannot play: the window must go on showing the menu, not a cleared frame.
TEST_F(MenuRepaintDrawingTest, ADemoWithNothingToPlayLeavesTheMenuShown) {
    TempDirectory nothingToPlay("zorblax-no-demo");
    WorkingDirectory inIt(nothingToPlay.path());
    fakePlatform::setKeyDown(VK_DEMO, true); // the settings let a demo come
    displayFrames(MenuRepaint::STEADY_FRAMES_NEEDED);
    fakePlatform::advance(DEMO_AFTER_MS);
    display();
    ASSERT_EQ(appState, STATE_DEMO);
    const Screenshot menu = readFrontBuffer();

    displayFrames(1); // the demo's pass, back on the menu
    EXPECT_EQ(differingPixels(readFrontBuffer(), menu), 0);
}

} // namespace
