// Window back end: freeglut for the window and its loop, GLX and Xlib for what
// GLUT does not offer (the drawable's real size, showing part of the back buffer).
#include "platform/window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>

namespace gameWindow {

namespace {

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

// Copies part of the back buffer to the window where the window system can;
// looked up once the window exists, empty where it cannot.
CopySubBufferFunction copySubBuffer = nullptr;

bool shown = false;

// Until run() installs the game's own: GLUT needs a display callback to handle events.
void noteShown() {
    shown = true;
}

void findCopySubBuffer() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) {
        return;
    }
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_copy_sub_buffer") == nullptr) {
        return;
    }
    copySubBuffer = reinterpret_cast<CopySubBufferFunction>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
}

} // namespace

void open(int argc, char** argv, Size size) {
    // freeglut ends the process through exit() on a fatal error, so the
    // globals are still destroyed.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(size.width, size.height);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(TITLE);
    glutDisplayFunc(noteShown);
    findCopySubBuffer();
}

bool shownOnce() {
    return shown;
}

void goFullScreen() {
    glutFullScreen();
}

void hideCursor() {
    glutSetCursor(GLUT_CURSOR_NONE);
}

void run(void (*display)(), void (*reshape)(int, int)) {
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(display);
    glutMainLoop();
    std::exit(EXIT_SUCCESS);
}

void handleEvents() {
    glutMainLoopEvent();
}

void close() {
    glutExit();
    copySubBuffer = nullptr;
}

Size currentSize() {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) {
        return {};
    }
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) == 0) {
        return {};
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

void swapBuffers() {
    glutSwapBuffers();
}

bool canShowPart() {
    return copySubBuffer != nullptr;
}

void showPart(int x, int y, int width, int height) {
    if (copySubBuffer != nullptr) {
        copySubBuffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
    }
}

} // namespace gameWindow
