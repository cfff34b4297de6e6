// The floor the game's start-up, idle CPU and memory are measured against: the
// least a GLUT program on this renderer costs. It opens the window as the game
// does (640 x 480, switched to full screen, cursor hidden), sets up one light
// and draws one lit, turning cube at 60 frames a second until it is killed.
//
//   zorblax_glut_floor

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <thread>

namespace {

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
constexpr double FIELD_OF_VIEW_DEGREES = 65.0;
constexpr double NEAR_PLANE = 1.5;
constexpr double FAR_PLANE = 100.0;
constexpr float CAMERA_DISTANCE = 10.0f;
// Large enough that the bench sees a lit screen, as it does for the game's menu.
constexpr double CUBE_SIZE = 6.0;
constexpr float TURN_DEGREES_PER_FRAME = 1.0f;
constexpr auto FRAME_INTERVAL = std::chrono::microseconds(1000000 / 60);

using Clock = std::chrono::steady_clock;

Clock::time_point nextFrame;
float angle = 0.0f;

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEGREES, 1.0, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
}

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -CAMERA_DISTANCE);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glutSolidCube(CUBE_SIZE);
    glutSwapBuffers();
    angle += TURN_DEGREES_PER_FRAME;

    nextFrame += FRAME_INTERVAL;
    const auto now = Clock::now();
    if (nextFrame < now) {
        nextFrame = now;
    }
    std::this_thread::sleep_until(nextFrame);
}

void setUpLight() {
    const GLfloat position[] = {0.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

} // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("GLUT floor");
    glutFullScreen();
    glutSetCursor(GLUT_CURSOR_NONE);
    setUpLight();
    nextFrame = Clock::now();
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(display);
    glutMainLoop();
    return 0;
}
