// Window back end: freeglut for the window and its loop, GLX and Xlib for what
// GLUT does not offer (the drawable's real size, showing part of the back
// buffer, the swap interval).
#include "platform/key_focus.h"
#include "platform/window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

namespace gameWindow {

namespace {

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);
using SwapIntervalExtFunction = void (*)(Display*, GLXDrawable, int);
using SwapIntervalFunction = int (*)(int);
using SwapIntervalMesaFunction = int (*)(unsigned);
using Clock = std::chrono::steady_clock;

constexpr Clock::duration REFRESH = std::chrono::duration_cast<Clock::duration>(
    std::chrono::nanoseconds(std::chrono::seconds(1)) / REFRESH_HZ);

// Copies part of the back buffer to the window where the window system can;
// looked up once the window exists, empty where it cannot.
CopySubBufferFunction copySubBuffer = nullptr;

bool shown = false;
bool pacing = true;
// The refresh at which the previous swap was shown; the clock's epoch before the first.
Clock::time_point lastSwap;
void (*swapHook)() = nullptr;
// The drawable's size as the hook was about to follow it, before the frame that
// comes next was drawn; and that size as it stood before the frame last shown.
Size sizeForNextFrame;
Size shownSize;
// While the hook runs, currentSize answers sizeForNextFrame.
bool inHook = false;

// Until run() installs the game's own: GLUT needs a display callback to handle events.
void noteShown() {
    shown = true;
}

bool pacingWanted() {
    const char* off = std::getenv(NO_FRAME_PACING_VARIABLE);
    return off == nullptr || off[0] == '\0' || std::strcmp(off, "0") == 0;
}

// Whole names only: "GLX_EXT_swap_control" must not match "GLX_EXT_swap_control_tear".
bool hasGlxExtension(const char* name) {
    Display* display = glXGetCurrentDisplay();
    const char* extensions =
        display != nullptr ? glXQueryExtensionsString(display, DefaultScreen(display)) : nullptr;
    if (extensions == nullptr) {
        return false;
    }
    std::istringstream words(extensions);
    std::string word;
    while (words >> word) {
        if (word == name) {
            return true;
        }
    }
    return false;
}

template <typename Function> Function glxFunction(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

void findCopySubBuffer() {
    if (hasGlxExtension("GLX_MESA_copy_sub_buffer")) {
        copySubBuffer = glxFunction<CopySubBufferFunction>("glXCopySubBufferMESA");
    }
}

// Asks the driver to let each swap wait for the screen's next refresh, through
// the first of the three extensions that offer it.
void askForSwapInterval() {
    constexpr int ONE_REFRESH = 1;
    if (hasGlxExtension("GLX_EXT_swap_control")) {
        if (auto setInterval = glxFunction<SwapIntervalExtFunction>("glXSwapIntervalEXT")) {
            setInterval(glXGetCurrentDisplay(), glXGetCurrentDrawable(), ONE_REFRESH);
        }
    } else if (hasGlxExtension("GLX_MESA_swap_control")) {
        if (auto setInterval = glxFunction<SwapIntervalMesaFunction>("glXSwapIntervalMESA")) {
            setInterval(ONE_REFRESH);
        }
    } else if (hasGlxExtension("GLX_SGI_swap_control")) {
        if (auto setInterval = glxFunction<SwapIntervalFunction>("glXSwapIntervalSGI")) {
            setInterval(ONE_REFRESH);
        }
    }
}

// Swaps are kept on a grid of refreshes, as a display's are, so that a late
// wake-up is made up by the next frame. A swap that waited for the screen
// returns about a refresh after the one before (give or take this much), and
// then nothing is added: a slightly faster screen would otherwise drift
// against our clock until a frame missed its refresh.
constexpr Clock::duration SWAP_JITTER = std::chrono::milliseconds(1);

void paceFrame() {
    const Clock::time_point now = Clock::now();
    const Clock::time_point due = lastSwap + REFRESH;
    if (due - now > SWAP_JITTER) {
        std::this_thread::sleep_until(due);
        lastSwap = due;
    } else {
        // It waited for the screen, or took a refresh or longer: not held back.
        lastSwap = now;
    }
}

// Read before the hook follows it: a size that changes later, even while the
// next frame is drawn, makes pictureLost true after that frame.
void endRefresh() {
    sizeForNextFrame = currentSize();
    if (swapHook != nullptr) {
        // A hook that follows the size asks for it again at once: one round
        // trip to the server per refresh is enough.
        inHook = true;
        swapHook();
        inHook = false;
    }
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
    pacing = pacingWanted();
    if (pacing) {
        askForSwapInterval();
    }
    keyFocus::setGameWindow(glXGetCurrentDrawable());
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
    keyFocus::setGameWindow(0);
}

Size currentSize() {
    if (inHook) {
        return sizeForNextFrame;
    }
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
    shownSize = sizeForNextFrame;
    if (pacing) {
        paceFrame();
    }
    endRefresh();
}

bool pacesFrames() {
    return pacing;
}

void onEachSwap(void (*hook)()) {
    swapHook = hook;
}

void waitForNextRefresh() {
    if (pacing) {
        paceFrame();
    }
    endRefresh();
}

bool pictureLost() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) {
        return true;
    }
    // Taken from the queue: GLUT's own loop would only ask for a redisplay,
    // which a screen that is not GLUT's loop's would never see.
    bool exposed = false;
    XEvent event;
    while (XCheckTypedWindowEvent(display, window, Expose, &event)) {
        exposed = true;
    }
    // The size read as the last refresh ended saves a round trip to the server;
    // a change after that read shows at the next refresh.
    return exposed || sizeForNextFrame.width != shownSize.width ||
           sizeForNextFrame.height != shownSize.height;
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
