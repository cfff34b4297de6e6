// Window back end: freeglut for the window and its loop, GLX and Xlib for what
// GLUT does not offer (the drawable's real size, showing part of the back
// buffer, the swap interval).
#include "platform/journal.h"
#include "platform/keys/key_focus.h"
#include "platform/window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace gameWindow {

namespace {

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);
using SwapIntervalExtFunction = void (*)(Display*, GLXDrawable, int);
using SwapIntervalFunction = int (*)(int);
using SwapIntervalMesaFunction = int (*)(unsigned);
using Clock = std::chrono::steady_clock;

constexpr Clock::duration REFRESH = std::chrono::duration_cast<Clock::duration>(
    std::chrono::nanoseconds(std::chrono::seconds(1)) / REFRESH_HZ);

// A software renderer allocates megabytes while it draws a frame (about 6 MB
// for a full 1024 x 768 screen) and frees them when the frame is done. The C
// library handed that memory back to the system at once, so each frame after a
// pause, such as a still screen's redraw, faulted it in afresh: about half of
// such a screen's CPU. Freed memory up to this much is kept for the next frame.
constexpr int KEPT_FREE_HEAP_BYTES = 32 * 1024 * 1024;

// Copies part of the back buffer to the window where the window system can;
// looked up once the window exists, empty where it cannot.
CopySubBufferFunction copySubBuffer = nullptr;

bool shown = false;
bool opened = false;
bool pacing = true;
// The refresh at which the previous swap was shown; the clock's epoch before the first.
Clock::time_point lastSwap;
void (*swapHook)() = nullptr;
void (*drawnHook)() = nullptr;
// The drawable's size as the hook was about to follow it, before the frame that
// comes next was drawn; and that size as it stood before the frame last shown.
Size sizeForNextFrame;
Size shownSize;
// While the hook runs, currentSize answers sizeForNextFrame.
bool inHook = false;
// The drawable's size as last learnt, from a request or from the window's
// ConfigureNotify events (freeglut selects them): a refresh without a frame
// takes it from there instead of a round trip to the server. Events with a
// serial below sizeSerial are older than it. A destroyed window, or events
// that GLUT's loop may have taken, make it unknown until asked again.
Size knownSize;
unsigned long sizeSerial = 0;
bool sizeKnown = false;
// Whether the window gets its ConfigureNotify events. The queue tells the size
// only where the close check also runs (deleteWindowAtom known) and so looks at them.
bool configureEventsSelected = false;

// Full screen, as last set, and the window to go back to. Where a window
// manager offers full screen, it is asked, and it puts the window back as it
// was itself; where none does (a bare X server), the window is moved and
// resized by hand, as a manager would.
bool fullScreen = false;
bool fullScreenByManager = false;
struct Placement {
    int x = 0;
    int y = 0;
    Size size{START_WIDTH, START_HEIGHT};
};
Placement windowPlacement;
// Whether the window has been on screen as a window since it opened (it has
// handled events or shown a refresh); full screen asked for before that is
// a window that opens full screen, with no earlier place of its own.
bool shownAsWindow = false;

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

// The window manager's close button sends this; freeglut acts on it only in
// its own loop, which the game and the screens do not return to.
Atom deleteWindowAtom = None;

// Looks at every queued event without taking it, but for the close request;
// on the way it notes the window's newest size and its destruction.
Bool isCloseRequest(Display*, XEvent* event, XPointer windowPointer) {
    const Window window = *reinterpret_cast<const Window*>(windowPointer);
    if (event->type == ConfigureNotify && event->xconfigure.window == window &&
        event->xconfigure.serial >= sizeSerial) {
        knownSize = {event->xconfigure.width, event->xconfigure.height};
        sizeSerial = event->xconfigure.serial;
    } else if (event->type == DestroyNotify && event->xdestroywindow.window == window) {
        sizeKnown = false;
    }
    return event->type == ClientMessage && event->xclient.window == window &&
           static_cast<Atom>(event->xclient.data.l[0]) == deleteWindowAtom;
}

// Quits as the menu's quit entry does: through exit(), so the globals are
// destroyed, and without storing anything (a name being typed is dropped).
void quitOnCloseRequest() {
    Display* display = glXGetCurrentDisplay();
    Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None || deleteWindowAtom == None) {
        return;
    }
    XEvent request;
    if (XCheckIfEvent(display, &request, isCloseRequest, reinterpret_cast<XPointer>(&window))) {
        std::exit(EXIT_SUCCESS);
    }
}

// A refused request, most likely about a window destroyed from outside. The
// handler runs inside Xlib, which holds the connection's lock, so it only
// notes the error: exit() there would hang in freeglut's own clean-up.
std::string windowLostLine;

int onXError(Display* display, XErrorEvent* error) {
    if (windowLostLine.empty()) {
        char text[256] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        windowLostLine = std::string("The game's window is gone (X error: ") + text + ")";
    }
    return 0;
}

// Called outside Xlib after every frame: one line on the console instead of
// Xlib's dump, then status 1 through exit(), so the globals are destroyed.
// Errors met while ending (freeglut destroying the gone window) are ignored.
void endIfWindowLost() {
    static bool ending = false;
    if (windowLostLine.empty() || ending) {
        return;
    }
    ending = true;
    std::printf("%s\n", windowLostLine.c_str());
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// Xlib ends the process itself once this returns, and nothing can be asked of
// the server any more: the line, then the end, without exit()'s clean-up, which
// would talk to the server again. That skips the journal's own exit handler, so
// a recording is finished here (it needs no server); the ends through exit()
// finish it there. A replay cut short is not checked: its journal never saw it.
int onXConnectionLost(Display* display) {
    std::printf("Lost the connection to the X display %s\n", DisplayString(display));
    std::fflush(stdout);
    if (journal::recordsTheRun()) {
        journal::endOfRun(EXIT_FAILURE);
    }
    std::_Exit(EXIT_FAILURE);
}

// Read before the hook follows it: a size that changes later, even while the
// next frame is drawn, makes pictureLost true after that frame.
// Also where the close button and a lost window are noticed, after a swap or a
// refresh without one alike. After a swap the size is asked of the server;
// after a refresh without one the queued events tell it, when they can.
void endRefresh(bool swapped) {
    shownAsWindow = shownAsWindow || !fullScreen;
    quitOnCloseRequest();
    endIfWindowLost();
    sizeForNextFrame = swapped || !sizeKnown ? currentSize() : knownSize;
    if (swapHook != nullptr) {
        // A hook that follows the size asks for it again at once: one round
        // trip to the server per refresh is enough.
        inHook = true;
        swapHook();
        inHook = false;
    }
}

// Xlib reports a refused request through the error handler, which would take
// it for the game's window gone; a query that may be refused is made with this
// one in place.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The values of a window's property of 32-bit items, empty when it has none.
std::vector<unsigned long> propertyItems(Display* display, Window window, Atom property,
                                         Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    constexpr long MOST_ITEMS = 4096;
    if (XGetWindowProperty(display, window, property, 0, MOST_ITEMS, False, type, &actualType,
                           &format, &count, &left, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items back as longs.
        if (actualType == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// A manager that runs names a window of its own on the root window, which
// names itself again (a name left behind by a manager that is gone does not),
// and lists the full-screen state among those it supports.
bool managerOffersFullScreen(Display* display, Window root, Atom fullScreenState) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    if (check == None || supported == None || fullScreenState == None) {
        return false;
    }
    XSync(display, False); // earlier errors still go to the game's handler
    const XErrorHandler gameHandler = XSetErrorHandler(ignoreXError);
    const std::vector<unsigned long> named = propertyItems(display, root, check, XA_WINDOW);
    const bool running = named.size() == 1 && propertyItems(display, static_cast<Window>(named[0]),
                                                            check, XA_WINDOW) == named;
    XSync(display, False);
    XSetErrorHandler(gameHandler);
    if (!running) {
        return false;
    }
    for (const unsigned long atom : propertyItems(display, root, supported, XA_ATOM)) {
        if (static_cast<Atom>(atom) == fullScreenState) {
            return true;
        }
    }
    return false;
}

void askManagerForFullScreen(Display* display, Window root, Window window, Atom fullScreenState,
                             bool on) {
    constexpr long STATE_REMOVE = 0;
    constexpr long STATE_ADD = 1;
    constexpr long FROM_APPLICATION = 1;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = on ? STATE_ADD : STATE_REMOVE;
    request.xclient.data.l[1] = static_cast<long>(fullScreenState);
    request.xclient.data.l[3] = FROM_APPLICATION;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}

// Without a manager the window is the root window's child, so its geometry is
// its place on the screen.
void placeWindow(Display* display, Window window, const Placement& placement) {
    XMoveResizeWindow(display, window, placement.x, placement.y,
                      static_cast<unsigned>(placement.size.width),
                      static_cast<unsigned>(placement.size.height));
}

// The screen's size, as its root window has it.
Size screenSize(Display* display, Window root) {
    Window itsRoot = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    XGetGeometry(display, root, &itsRoot, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// Asked of the server directly rather than through GLUT, whose own full-screen
// switch waits for its loop, which a blocking screen does not run.
void switchFullScreen(bool on) {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == None) {
        return;
    }
    Window root = None;
    Placement now;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(display, window, &root, &now.x, &now.y, &width, &height, &border, &depth) ==
        0) {
        return;
    }
    now.size = {static_cast<int>(width), static_cast<int>(height)};
    const Atom fullScreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Asked each time: a manager may start or end while the game runs.
    const bool managerDoesIt = managerOffersFullScreen(display, root, fullScreenState);
    if (on) {
        windowPlacement = shownAsWindow ? now : Placement{};
        fullScreenByManager = managerDoesIt;
        if (managerDoesIt) {
            askManagerForFullScreen(display, root, window, fullScreenState, true);
        } else {
            placeWindow(display, window, {0, 0, screenSize(display, root)});
            XRaiseWindow(display, window);
        }
    } else if (fullScreenByManager && managerDoesIt) {
        // The manager puts back the window it had; one that opened full screen
        // had none but the one it opened as, and gets the start size again.
        askManagerForFullScreen(display, root, window, fullScreenState, false);
        if (!shownAsWindow) {
            placeWindow(display, window, Placement{});
        }
    } else {
        // Also where the manager that made it full screen is gone.
        placeWindow(display, window, windowPlacement);
    }
    XFlush(display);
    // The size changes: the next refresh asks the server rather than the queue.
    sizeKnown = false;
}

} // namespace

void open(int argc, char** argv, Size size) {
    mallopt(M_TRIM_THRESHOLD, KEPT_FREE_HEAP_BYTES);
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
    Display* display = glXGetCurrentDisplay();
    deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", True);
    XWindowAttributes attributes{};
    configureEventsSelected =
        XGetWindowAttributes(display, glXGetCurrentDrawable(), &attributes) != 0 &&
        (attributes.your_event_mask & StructureNotifyMask) != 0;
    sizeKnown = false;
    // After GLUT's own set-up, which may install handlers of its own.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXConnectionLost);
    keyFocus::setGameDisplay(DisplayString(display));
    keyFocus::setGameWindow(glXGetCurrentDrawable());
    fullScreen = false;
    shownAsWindow = false;
    opened = true;
}

bool isOpen() {
    return opened;
}

bool shownOnce() {
    return shown;
}

void setFullScreen(bool on) {
    if (!opened || on == fullScreen) {
        return;
    }
    switchFullScreen(on);
    fullScreen = on;
}

bool isFullScreen() {
    return fullScreen;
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
    // GLUT may take the window's ConfigureNotify events from the queue.
    sizeKnown = false;
    glutMainLoopEvent();
    shownAsWindow = shownAsWindow || !fullScreen;
}

void close() {
    glutExit();
    opened = false;
    copySubBuffer = nullptr;
    deleteWindowAtom = None;
    configureEventsSelected = false;
    sizeKnown = false;
    fullScreen = false;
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
    const unsigned long serial = NextRequest(display);
    if (XGetGeometry(display, drawable, &root, &x, &y, &width, &height, &border, &depth) == 0) {
        sizeKnown = false;
        endIfWindowLost();
        return {};
    }
    knownSize = {static_cast<int>(width), static_cast<int>(height)};
    sizeSerial = serial;
    sizeKnown = configureEventsSelected && deleteWindowAtom != None;
    return knownSize;
}

void swapBuffers(Pacing pacedBy) {
    if (drawnHook != nullptr) {
        drawnHook();
    }
    glutSwapBuffers();
    shownSize = sizeForNextFrame;
    if (pacing && pacedBy == Pacing::ByWindow) {
        paceFrame();
    }
    endRefresh(true);
}

bool pacesFrames() {
    return pacing;
}

void onEachSwap(void (*hook)()) {
    swapHook = hook;
}

void onEachFrameDrawn(void (*hook)()) {
    drawnHook = hook;
}

void waitForNextRefresh() {
    if (pacing) {
        paceFrame();
    }
    endRefresh(false);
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
