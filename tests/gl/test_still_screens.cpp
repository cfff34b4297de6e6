// The space-bar screens draw their picture once and then only poll the keys, at
// the pace of the frames they used to draw. They draw again when the window
// lost its picture (covered and uncovered, resized) and every
// STILL_REDRAW_REFRESHES anyway.
// Each refresh ends in the window's per-frame hook, which these tests use to
// count refreshes and to disturb the window at a given one.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "frontend/high_scores.h"
#include "frontend/screens.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "render/tile_font.h"
#include "tests/fake/fake_platform.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/gl/text_screen_test.h"
#include "tests/support/temp_directory.h"

#include <GL/freeglut.h>
// After gtest: Xlib's macros would clash with its names.
#include <GL/glx.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Refreshes are counted from 1, the one that shows the first frame.
constexpr int DISTURB_AT = 3;
constexpr int LOOK_AT = 10;
// Past the redraw that comes every STILL_REDRAW_REFRESHES anyway.
constexpr int LOOK_AGAIN_AT = DISTURB_AT + STILL_REDRAW_REFRESHES + 3;
constexpr int SMALLER_WIDTH = 480;
constexpr int SMALLER_HEIGHT = 360;

// What the screen shows when another program has drawn over the window (or
// the window system has dropped its picture without telling).
void drawOverTheWindow() {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

int markerPixels(const Screenshot& shot, int width, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = shot.pixel(x, y);
            count += c.r > 200 && c.g < 50 && c.b > 200 ? 1 : 0;
        }
    }
    return count;
}

// Another window over the whole game window, then gone: the window system
// asks the game window to draw itself again.
void coverAndUncover() {
    Display* display = glXGetCurrentDisplay();
    const int screen = DefaultScreen(display);
    const Window cover = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT, 0,
        WhitePixel(display, screen), WhitePixel(display, screen));
    XMapRaised(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    // The game window's expose is queued by the time the server answers.
    XSync(display, False);
}

// As a window manager would, behind GLUT's back.
void resizeGameWindow(int width, int height) {
    Display* display = glXGetCurrentDisplay();
    XResizeWindow(display, glXGetCurrentDrawable(), static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    XSync(display, False);
}

void dropExposes() {
    Display* display = glXGetCurrentDisplay();
    XEvent event;
    while (XCheckTypedWindowEvent(display, glXGetCurrentDrawable(), Expose, &event)) {
    }
}

struct Look {
    Screenshot shot;
    int refresh;
};

// Runs one still screen until refresh `until`, doing `disturb` at DISTURB_AT
// after drawing over the window, and reading the screen at each of `lookAt`.
class StillScreenRun {
  public:
    static StillScreenRun* current;

    StillScreenRun(std::function<void()> disturb, std::vector<int> lookAt, int until)
        : disturb(std::move(disturb)), lookAt(std::move(lookAt)), until(until) {}

    void run(const std::function<void()>& show) {
        current = this;
        gameWindow::onEachSwap(onRefresh);
        show();
        gameWindow::onEachSwap(nullptr);
        current = nullptr;
    }

    std::vector<Look> looks;
    int refreshes = 0;

  private:
    static void onRefresh() {
        StillScreenRun& self = *current;
        ++self.refreshes;
        // The game follows the window's size here too.
        const gameWindow::Size size = gameWindow::currentSize();
        reshape(size.width, size.height);
        if (self.refreshes == DISTURB_AT) {
            drawOverTheWindow();
            self.disturb();
        }
        for (int at : self.lookAt) {
            if (self.refreshes == at) {
                self.looks.push_back({readFrontBuffer(), at});
            }
        }
        if (self.refreshes >= self.until) {
            fakePlatform::setKeyDown(VK_SPACE, true);
        }
    }

    std::function<void()> disturb;
    std::vector<int> lookAt;
    int until;
};

StillScreenRun* StillScreenRun::current = nullptr;

class StillScreensTest : public TextScreenTest {
  protected:
    void SetUp() override {
        startAsTheGameDoes();
        // Equals the default table's last entry: the game over enters nowhere.
        lastScore = 100;
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }

    void TearDown() override {
        fakePlatform::reset();
        resizeGameWindow(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        pumpWindowEvents();
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }

    TempDirectory folder{"zorblax-still-screens"};
    WorkingDirectory inside{folder.path()};
};

struct StillScreen {
    const char* what;
    void (*drawFrame)();
    void (*show)();
};

const StillScreen SCREENS[] = {
    {"high scores", drawHighScoresFrame, [] { showHighScores(); }},
    {"credits", drawCreditsFrame, showCredits},
    {"game over", drawGameOverFrame, showGameOver},
};

TEST_F(StillScreensTest, PictureIsDrawnOnceThenAgainOnlyAfterItsRedrawInterval) {
    for (const StillScreen& screen : SCREENS) {
        SCOPED_TRACE(screen.what);
        screen.drawFrame();
        const Screenshot picture = readFrontBuffer();
        ASSERT_GT(picture.litPixels(0, 0, picture.width(), picture.height()), 0);
        drawOverTheWindow();

        StillScreenRun run([] {}, {1, LOOK_AT, LOOK_AGAIN_AT}, LOOK_AGAIN_AT);
        run.run(screen.show);

        ASSERT_EQ(run.looks.size(), 3u);
        EXPECT_EQ(differingPixels(run.looks[0].shot, picture), 0) << "the first refresh";
        // Drawn over at DISTURB_AT and left alone: nothing has drawn since.
        EXPECT_EQ(markerPixels(run.looks[1].shot, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT),
                  GL_TEST_WINDOW_WIDTH * GL_TEST_WINDOW_HEIGHT)
            << "drawn again although its picture had not changed";
        EXPECT_EQ(differingPixels(run.looks[2].shot, picture), 0)
            << "not repaired within the redraw interval";
        // Space was pressed after the last look, at the first poll that followed.
        EXPECT_EQ(run.refreshes, LOOK_AGAIN_AT);
        fakePlatform::releaseAllKeys();
    }
}

TEST_F(StillScreensTest, WindowThatLostItsPictureIsDrawnAgainAtOnce) {
    struct Case {
        const char* what;
        std::function<void()> disturb;
        int width;
        int height;
    };
    const Case cases[] = {
        {"covered by another window and uncovered", coverAndUncover, GL_TEST_WINDOW_WIDTH,
         GL_TEST_WINDOW_HEIGHT},
        {"made smaller", [] { resizeGameWindow(SMALLER_WIDTH, SMALLER_HEIGHT); }, SMALLER_WIDTH,
         SMALLER_HEIGHT},
        // X exposes a window whose size changed; a window system need not.
        {"made smaller with no expose",
         [] {
             resizeGameWindow(SMALLER_WIDTH, SMALLER_HEIGHT);
             dropExposes();
         },
         SMALLER_WIDTH, SMALLER_HEIGHT},
        // GLUT's own handling takes the window's events that tell its new size.
        {"made smaller, its events handled by GLUT",
         [] {
             resizeGameWindow(SMALLER_WIDTH, SMALLER_HEIGHT);
             gameWindow::handleEvents();
         },
         SMALLER_WIDTH, SMALLER_HEIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StillScreenRun run(c.disturb, {LOOK_AT}, LOOK_AT);
        run.run(showCredits);
        ASSERT_EQ(run.looks.size(), 1u);
        const Screenshot& shot = run.looks[0].shot;
        EXPECT_EQ(markerPixels(shot, c.width, c.height), 0) << "stale picture left on screen";

        // What a frame drawn fresh at this size shows.
        drawCreditsFrame();
        const Screenshot fresh = readFrontBuffer();
        EXPECT_GT(fresh.litPixels(0, 0, c.width, c.height), 0);
        EXPECT_EQ(differingPixels(shot.part(0, 0, c.width, c.height),
                                  fresh.part(0, 0, c.width, c.height)),
                  0);

        resizeGameWindow(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        fakePlatform::releaseAllKeys();
    }
}

} // namespace
