// Full screen and back on the test's X server, which runs no window manager:
// the window covers the screen, then gets its own size and place again, as
// often as it is asked; a window that opened full screen leaves at the start size.
#include "app/shell.h"
#include "platform/window.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/harness/xvfb_server.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include <GL/glx.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int WAIT_MS = 10000;
constexpr int POLL_MS = 10;

// A place of the window's own, apart from the screen's corner and smaller than it.
constexpr int OWN_X = 40;
constexpr int OWN_Y = 30;
constexpr int OWN_WIDTH = 400;
constexpr int OWN_HEIGHT = 300;

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Placement& placement) {
    return out << placement.width << " x " << placement.height << " at (" << placement.x << ", "
               << placement.y << ")";
}

// Where the game's window is on the screen and its drawable's size, as the
// window system has it now.
Placement windowPlacement() {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    const gameWindow::Size size = gameWindow::currentSize();
    int x = 0;
    int y = 0;
    Window child = None;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, size.width, size.height};
}

Placement screen() {
    Display* display = glXGetCurrentDisplay();
    const int number = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, number), DisplayHeight(display, number)};
}

// Lets the window handle its events until it is at the placement, for a generous while.
bool waitForPlacement(const Placement& wanted) {
    for (int waited = 0; waited < WAIT_MS; waited += POLL_MS) {
        gameWindow::handleEvents();
        if (windowPlacement() == wanted) {
            return true;
        }
        usleep(POLL_MS * 1000);
    }
    return false;
}

// As a player with a window manager would, through the game's own connection.
void moveWindow(const Placement& placement) {
    Display* display = glXGetCurrentDisplay();
    XMoveResizeWindow(display, glXGetCurrentDrawable(), placement.x, placement.y,
                      static_cast<unsigned>(placement.width),
                      static_cast<unsigned>(placement.height));
    XFlush(display);
}

class FullScreenTest : public ::testing::Test {
  protected:
    // The window as the other drawing tests have it: filling the screen, windowed.
    void TearDown() override {
        gameWindow::setFullScreen(false);
        const Placement start{0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT};
        moveWindow(start);
        EXPECT_TRUE(waitForPlacement(start)) << windowPlacement();
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }
};

TEST_F(FullScreenTest, CoversTheScreenThenGivesTheWindowItsPlaceBackEachTime) {
    const Placement own{OWN_X, OWN_Y, OWN_WIDTH, OWN_HEIGHT};
    moveWindow(own);
    ASSERT_TRUE(waitForPlacement(own)) << windowPlacement();
    ASSERT_FALSE(gameWindow::isFullScreen());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        gameWindow::setFullScreen(true);
        EXPECT_TRUE(gameWindow::isFullScreen());
        EXPECT_TRUE(waitForPlacement(screen())) << windowPlacement();
        // Asked again while full screen: the place to go back to stays the window's.
        gameWindow::setFullScreen(true);
        EXPECT_TRUE(gameWindow::isFullScreen());

        gameWindow::setFullScreen(false);
        EXPECT_FALSE(gameWindow::isFullScreen());
        EXPECT_TRUE(waitForPlacement(own)) << windowPlacement();
        gameWindow::setFullScreen(false);
        EXPECT_FALSE(gameWindow::isFullScreen());
        EXPECT_TRUE(waitForPlacement(own)) << windowPlacement();
    }
}

// On a screen larger than the start size, in a process of its own: the window
// opens at another size and goes full screen before it was ever shown.
std::string openFullScreenThenLeave() {
    constexpr int SCREEN_WIDTH = 1024;
    constexpr int SCREEN_HEIGHT = 768;
    std::ostringstream problems;
    gameWindow::close();
    XvfbServer server(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!server.running()) {
        return "Xvfb did not start";
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    int argc = 1;
    char name[] = "gl_tests";
    char* argv[] = {name, nullptr};
    gameWindow::open(argc, argv, {OWN_WIDTH, OWN_HEIGHT});
    gameWindow::setFullScreen(true);
    const Placement full{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (!waitForPlacement(full)) {
        problems << "full screen is " << windowPlacement() << ", not " << full << "\n";
    }
    gameWindow::setFullScreen(false);
    const Placement start{0, 0, gameWindow::START_WIDTH, gameWindow::START_HEIGHT};
    if (!waitForPlacement(start)) {
        problems << "the window left full screen as " << windowPlacement() << ", not " << start
                 << "\n";
    }
    if (gameWindow::isFullScreen()) {
        problems << "still full screen by isFullScreen\n";
    }
    // The connection goes before its server does.
    gameWindow::close();
    return problems.str();
}

TEST_F(FullScreenTest, WindowThatOpenedFullScreenLeavesAtTheStartSizeInTheCorner) {
    EXPECT_EXIT(
        {
            const std::string problems = openFullScreenThenLeave();
            std::cerr << problems;
            std::exit(problems.empty() ? EXIT_SUCCESS : EXIT_FAILURE);
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace
