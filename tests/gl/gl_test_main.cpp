#include "tests/gl/gl_test_environment.h"

#include "app/shell.h"
#include "tests/fake/fake_platform.h"
#include "tests/harness/xvfb_server.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int EVENT_PUMP_ROUNDS = 20;

void drawNothing() {}

class GlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server = std::make_unique<XvfbServer>(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        ASSERT_TRUE(server->running()) << "Xvfb did not start";
        setenv("DISPLAY", server->display().c_str(), 1);
        int argc = 1;
        char name[] = "gl_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
        glutInitWindowPosition(0, 0);
        glutCreateWindow("Zorblax");
        glutDisplayFunc(drawNothing);
        pumpWindowEvents();
        reshape(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT);
    }

    void TearDown() override { server.reset(); }

private:
    std::unique_ptr<XvfbServer> server;
};

} // namespace

void pumpWindowEvents() {
    for (int i = 0; i < EVENT_PUMP_ROUNDS; ++i) {
        glutMainLoopEvent();
    }
}

Screenshot readFrontBuffer() {
    std::vector<unsigned char> bytes(GL_TEST_WINDOW_WIDTH * GL_TEST_WINDOW_HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE,
                 bytes.data());
    glReadBuffer(GL_BACK);
    std::vector<Rgb> pixels(static_cast<std::size_t>(GL_TEST_WINDOW_WIDTH * GL_TEST_WINDOW_HEIGHT));
    for (int y = 0; y < GL_TEST_WINDOW_HEIGHT; ++y) {
        // OpenGL counts rows from the bottom; screenshots from the top.
        const int sourceRow = GL_TEST_WINDOW_HEIGHT - 1 - y;
        for (int x = 0; x < GL_TEST_WINDOW_WIDTH; ++x) {
            const std::size_t source = static_cast<std::size_t>((sourceRow * GL_TEST_WINDOW_WIDTH + x) * 3);
            pixels[static_cast<std::size_t>(y * GL_TEST_WINDOW_WIDTH + x)] = {
                bytes[source], bytes[source + 1], bytes[source + 2]};
        }
    }
    return Screenshot(GL_TEST_WINDOW_WIDTH, GL_TEST_WINDOW_HEIGHT, std::move(pixels));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the binary instead of forking a process that holds a GL context.
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    ::testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
