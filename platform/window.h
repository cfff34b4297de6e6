// The game's window on the window system: opening it, its real size, and
// showing what was drawn, whole or in parts. Any layer may include this; only
// the back end (platform/window/window_glut.cpp) talks to GLUT's window calls, GLX and X.
#pragma once

namespace gameWindow {

// What every window of the game starts as: 640 x 480 at the top-left corner.
constexpr int START_WIDTH = 640;
constexpr int START_HEIGHT = 480;
constexpr const char* TITLE = "Zorblax";

struct Size {
    int width = 0;
    int height = 0;
};

// Initialises the toolkit with the command line (program name first, then the
// toolkit's own options), opens the RGB, double-buffered window with a depth
// buffer, titled TITLE, START_WIDTH x START_HEIGHT at (0, 0) (or the size
// given), and makes its OpenGL context current. A failure ends the process
// through exit(). The keys are read from the display the window is on. An X
// error (a window destroyed from outside) ends the process at the next frame
// with one console line and status 1; a lost X connection likewise, at once.
// Each of these ends, like the close button's, first finishes the run's journal
// (journal::endOfRun), as the menu's quit does.
// The C library keeps memory freed after a frame for the next one.
void open(int argc, char** argv, Size size = {START_WIDTH, START_HEIGHT});
// Whether the window is open (between open and close). A run that checks
// journals never opens it: nothing is drawn or shown then, and no call below
// but isOpen may be made.
bool isOpen();
// Whether the window system has asked the window to draw itself at least
// once, which it does once the window is on screen.
bool shownOnce();
// Switches the open window to full screen, or back to the window it was
// before, its size and place (START_WIDTH x START_HEIGHT at (0, 0) when it
// opened full screen: switched before it was ever shown as a window). Asked
// of the window system at once, without the toolkit's loop, so it works in
// blocking screens too; the new size reaches the drawing as any resize does.
// A window manager that offers full screen is asked to do it; without one the
// window covers the screen by itself. Asking for what it already is does nothing.
void setFullScreen(bool on);
// Whether the window is full screen, as last set (false while not open).
bool isFullScreen();
void hideCursor();

// Runs the toolkit's loop for ever: `display` as both display and idle
// callback, `reshape` for every new window size.
[[noreturn]] void run(void (*display)(), void (*reshape)(int width, int height));
// Handles the window events that are waiting, without blocking.
void handleEvents();
// Closes the window and the toolkit's connection.
void close();

// The drawable's size as the window system has it now; {0, 0} when unknown.
// Inside the onEachSwap hook: as read when that refresh ended, just before.
Size currentSize();

// Who paces the frames that swapBuffers shows: the window, or the caller, which
// has a pacer of its own (the menu's frame limiter); one pacer per frame.
enum class Pacing { ByWindow, ByCaller };
// Shows the back buffer, then runs the hook given to onEachSwap. The window
// manager's close button, which the toolkit sees only in its own loop, ends the
// process here with status 0, so it works inside the blocking loops too. Paced
// ByWindow like a display of REFRESH_HZ: where the driver's swap does not wait
// for the screen (software rendering), it sleeps out the rest of the refresh
// that follows the previous swap's; a frame that took longer is not held back.
// The environment variable NO_FRAME_PACING_VARIABLE (set to anything but "" or
// "0") turns that pacing off, for measuring.
void swapBuffers(Pacing pacedBy = Pacing::ByWindow);
constexpr int REFRESH_HZ = 60;
constexpr const char* NO_FRAME_PACING_VARIABLE = "ZORBLAX_NO_FRAME_PACING";
// Whether swapBuffers paces the frames ByWindow (decided when the window opens).
bool pacesFrames();
// Runs after every swapBuffers, before the next frame is drawn: blocking loops
// see no resize events, so the shell follows the window's size there.
void onEachSwap(void (*hook)());
// Runs in swapBuffers just before the swap, over the finished frame (null: nothing):
// what stands over every screen for a while, such as a watched game's line.
void onEachFrameDrawn(void (*hook)());
// Lets one refresh go by without showing anything, paced as swapBuffers is
// (no wait when the pacing is off), then runs the hook given to onEachSwap.
// For a screen whose picture has not changed: the window keeps showing it.
void waitForNextRefresh();
// How often a still screen (one that waits out its refreshes while its picture
// stands) draws and shows itself anyway: every two seconds, since a window
// system may lose a picture without telling, and a full-screen redraw is most
// of what a still screen costs.
constexpr int STILL_REDRAW_REFRESHES = 2 * REFRESH_HZ;
// Whether the window's picture may be gone since the last swapBuffers: the
// window system asked for it to be drawn again (an expose), or its size changed
// (as read when the last refresh ended: a later change counts from the next).
bool pictureLost();
// Whether showPart works on this window system.
bool canShowPart();
// Copies one area of the back buffer to the window (x, y from the bottom-left,
// as OpenGL counts); does nothing where canShowPart is false.
void showPart(int x, int y, int width, int height);

} // namespace gameWindow
