// A test's own connection to the X server: finds windows, holds and releases
// keys through XTEST, and reads the screen back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct WindowInfo {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

class Screenshot {
  public:
    Screenshot(int width, int height, std::vector<Rgb> pixels);
    int width() const { return w; }
    int height() const { return h; }
    Rgb pixel(int x, int y) const { return data[static_cast<std::size_t>(y * w + x)]; }
    // The rectangle of this picture, cut to fit inside it.
    Screenshot part(int x, int y, int width, int height) const;
    // Mean colour of the square of the given half-size around (x, y).
    Rgb average(int x, int y, int radius) const;
    // How many pixels of the rectangle differ from black by more than the threshold.
    int litPixels(int x0, int y0, int x1, int y1, int threshold = 24) const;
    bool savePpm(const std::string& path) const;
    // A binary PPM (P6, 8-bit) as savePpm writes it; nothing when it cannot be read.
    static std::optional<Screenshot> loadPpm(const std::string& path);

  private:
    int w;
    int h;
    std::vector<Rgb> data;
};

class XSession {
  public:
    explicit XSession(const std::string& display);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool connected() const { return handle != nullptr; }

    // A top-level window whose name is the title, if there is one right now.
    std::optional<WindowInfo> findWindow(const std::string& title);

    // Keys by X key name ("Return", "Up", "Alt_L", "space", "Escape", ...).
    void press(const std::string& keyName);
    void release(const std::string& keyName);
    // Holds the key long enough for a polling loop to see it, then lets go.
    void tap(const std::string& keyName, int holdMs = 150);
    void releaseAll();

    Screenshot grabScreen();

    // As another program on the desktop would: opens and shows a plain window
    // of this session's own (closed with the session) and returns its id; a
    // top-level one, or one inside the given parent (as a window manager's frame
    // holds a program's window).
    unsigned long openWindow(int x, int y, int width, int height, unsigned long parent = 0);
    // Gives the keyboard focus to the window, or lets it follow the pointer.
    void focus(unsigned long window);
    void focusFollowsPointer();
    void movePointer(int x, int y);
    // Resizes any client's window, as a window manager would for the player.
    void resizeWindow(unsigned long window, int width, int height);
    // As a window manager's close button does: WM_DELETE_WINDOW to the window.
    void askToClose(unsigned long window);
    // From outside, as another client may: the window itself goes.
    void destroyWindow(unsigned long window);
    // Closes the connection of the client that made the window, as xkill does.
    void killClientOf(unsigned long window);
    // Hides and shows any client's window: with no window manager, unmapping is
    // what iconifying it amounts to.
    void unmapWindow(unsigned long window);
    void mapWindow(unsigned long window);
    // As a window manager marks the windows of another workspace, which it
    // keeps mapped: _NET_WM_STATE_HIDDEN in the window's _NET_WM_STATE, or no
    // state at all.
    void markHidden(unsigned long window, bool hidden);
    // Whether the key reads as held in the server's key map.
    bool isHeld(const std::string& keyName);

  private:
    void* handle = nullptr; // Display*
    std::vector<std::string> held;
};
