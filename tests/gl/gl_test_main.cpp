#include "tests/gl/gl_test_environment.h"

#include "app/shell.h"
#include "platform/window.h"
#include "tests/fake/fake_platform.h"
#include "tests/harness/xvfb_server.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int EVENT_PUMP_ROUNDS = 20;
constexpr int RGB_BYTES = 3;
constexpr const char* PARENT_DISPLAY_VARIABLE = "ZORBLAX_GL_TEST_DISPLAY";

// Our own connection for reading the screen back; closed before the server goes.
std::unique_ptr<XSession> screenReader;

class GlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A death test's child runs this again: it draws on its parent's server,
        // which outlives it, instead of starting one that its exit() would
        // take down under GLUT's open connection.
        std::string display;
        if (const char* inherited = std::getenv(PARENT_DISPLAY_VARIABLE)) {
            display = inherited;
        } else {
            server = std::make_unique<XvfbServer>(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
            ASSERT_TRUE(server->running()) << "Xvfb did not start";
            display = server->display();
            setenv(PARENT_DISPLAY_VARIABLE, display.c_str(), 1);
        }
        setenv("DISPLAY", display.c_str(), 1);
        // Frames drawn against the fake clock need no pacing in real time, which
        // would only slow the drawing tests down several times over.
        setenv(gameWindow::NO_FRAME_PACING_VARIABLE, "1", 1);
        int argc = 1;
        char name[] = "gl_tests";
        char* argv[] = {name, nullptr};
        gameWindow::open(argc, argv, {GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT});
        pumpWindowEvents();
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        screenReader = std::make_unique<XSession>(display);
    }

    void TearDown() override {
        // Let GLUT close its connection first: Xlib ends the process when the
        // server goes away under an open one.
        screenReader.reset();
        gameWindow::close();
        server.reset();
    }

  private:
    std::unique_ptr<XvfbServer> server;
};

} // namespace

void pumpWindowEvents() {
    for (int i = 0; i < EVENT_PUMP_ROUNDS; ++i) {
        gameWindow::handleEvents();
    }
}

Screenshot readFrontBuffer() {
    // What the last swap put on screen, read back through X as a player sees it.
    glFinish();
    return screenReader->grabScreen();
}

Screenshot readBackBuffer() {
    const int width = GL_TEST_WINDOW_WIDTH;
    const int height = GL_TEST_WINDOW_HEIGHT;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width * height * RGB_BYTES));
    glFinish();
    GLint packAlignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(width * height));
    for (int y = height - 1; y >= 0; --y) { // OpenGL counts rows from the bottom
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>((y * width + x) * RGB_BYTES);
            pixels.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});
        }
    }
    return Screenshot(width, height, std::move(pixels));
}

int differingPixels(const Screenshot& a, const Screenshot& b, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = x0; x < std::min({x1, a.width(), b.width()}); ++x) {
            const Rgb p = a.pixel(x, y);
            const Rgb q = b.pixel(x, y);
            count += p.r != q.r || p.g != q.g || p.b != q.b ? 1 : 0;
        }
    }
    return count;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the binary instead of forking a process that holds a GL context.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
