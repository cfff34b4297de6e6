/*
 * Drives and watches an X display through one Xlib connection, which is kept as an untyped pointer
 * and cast back wherever a call needs it. Requests that change something are followed by XSync, so
 * the server has handled them when the method returns, though the client that owns a window may
 * not have reacted yet. Names of pressed keys are kept in a list, from which the destructor
 * releases what is still down before it closes the connection. Pictures leave as Screenshot values
 * that own their pixels and need no connection. Methods that talk to the server expect an open
 * connection, so connected() has to be asked first.
 */
#include "tests/harness/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

Display* asDisplay(void* handle) {
    return static_cast<Display*>(handle);
}

// Goes from name to keysym to the keycode that carries it in the server's current mapping. A
// keysym that sits on no key gives 0, which isHeld tests for.
KeyCode keyCodeOf(Display* display, const std::string& keyName) {
    return XKeysymToKeycode(display, XStringToKeysym(keyName.c_str()));
}

// Searches depth first, a window before its children, and stops at the first match. A window with
// the right name that is not viewable is no match, but its children are still searched.
std::optional<WindowInfo> searchTree(Display* display, Window window, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        // The comparison has to come before XFree, because it reads the name.
        const bool match = title == name;
        XFree(name);
        if (match) {
            XWindowAttributes attributes;
            // IsViewable means that the window and its ancestors are mapped, so a mapped window
            // inside an unmapped frame is passed over.
            if (XGetWindowAttributes(display, window, &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                Window child;
                int rootX = 0;
                int rootY = 0;
                // The x and y in the attributes are relative to the parent, so the window's own
                // origin is translated to the root instead. A borderless window at (5, 20) in a
                // borderless frame at (100, 50) comes out as (105, 70).
                XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY,
                                      &child);
                return WindowInfo{window, rootX, rootY, attributes.width, attributes.height};
            }
        }
    }
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<WindowInfo> found;
    // XQueryTree lists children from the bottom of the stack to the top, so of two siblings with
    // the same title the lower one is found.
    for (unsigned i = 0; i < count && !found; ++i) {
        found = searchTree(display, children[i], title);
    }
    // Reached after an early find too, so the list is freed on both ways out of the loop. A window
    // without children has no list.
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

} // namespace

// The pixels must come row by row from the top left, width * height of them, since pixel() looks
// up y * w + x.
Screenshot::Screenshot(int width, int height, std::vector<Rgb> pixels)
    : w(width), h(height), data(std::move(pixels)) {}

// The square is 2 * radius + 1 pixels wide and is cut at the picture's edges. The sum is divided
// by the pixels really visited: radius 1 around (0, 0) averages four pixels, not nine, so a corner
// does not come out darker. The division drops the fraction.
Rgb Screenshot::average(int x, int y, int radius) const {
    long r = 0;
    long g = 0;
    long b = 0;
    long n = 0;
    for (int py = std::max(0, y - radius); py <= std::min(h - 1, y + radius); ++py) {
        for (int px = std::max(0, x - radius); px <= std::min(w - 1, x + radius); ++px) {
            const Rgb c = pixel(px, py);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    }
    // No pixel was visited: the square lies wholly outside, the radius is negative or the picture
    // is empty. Black is returned instead of dividing by zero.
    if (n == 0) {
        return {};
    }
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Cuts the two edges separately, so what lies outside is lost and not shifted inwards. In a
// picture 100 wide, x = -5 with width 20 keeps columns 0 to 14, and x = 90 with width 30 keeps 90
// to 99.
Screenshot Screenshot::part(int x, int y, int width, int height) const {
    const int x0 = std::clamp(x, 0, w);
    const int y0 = std::clamp(y, 0, h);
    // The lower bound is x0, not 0, so a negative width or a rectangle beyond the edge gives an
    // empty part and not a negative size.
    const int x1 = std::clamp(x + width, x0, w);
    const int y1 = std::clamp(y + height, y0, h);
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>((x1 - x0) * (y1 - y0)));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            pixels.push_back(pixel(px, py));
        }
    }
    return Screenshot(x1 - x0, y1 - y0, std::move(pixels));
}

// The right and bottom edges are excluded. The three channels are added before the comparison:
// with the default threshold (8, 8, 8) sums to 24 and is not lit, while (9, 8, 8) sums to 25 and
// is.
int Screenshot::litPixels(int x0, int y0, int x1, int y1, int threshold) const {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
            const Rgb c = pixel(x, y);
            if (c.r + c.g + c.b > threshold) {
                ++count;
            }
        }
    }
    return count;
}

// A file that could not be opened leaves the stream failed, and the writes after it do nothing, so
// the one test at the end is enough to report it.
bool Screenshot::savePpm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (const Rgb& c : data) {
        const char bytes[3] = {static_cast<char>(c.r), static_cast<char>(c.g),
                               static_cast<char>(c.b)};
        out.write(bytes, 3);
    }
    return static_cast<bool>(out);
}

std::optional<Screenshot> Screenshot::loadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // One whitespace byte ends the header.
    in.get();
    // Tested before the buffer is sized, because a negative width would turn into a huge count
    // when converted to an unsigned type.
    if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Both factors are widened before they are multiplied, so the product is not worked out in
    // int.
    std::vector<char> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // A file with fewer bytes than the header promises fails here; bytes beyond them are ignored.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    std::vector<Rgb> pixels;
    pixels.reserve(bytes.size() / 3);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        // Where char is signed, a byte of 200 would read as -56 without the step through unsigned
        // char.
        pixels.push_back({static_cast<unsigned char>(bytes[at]),
                          static_cast<unsigned char>(bytes[at + 1]),
                          static_cast<unsigned char>(bytes[at + 2])});
    }
    return Screenshot(width, height, std::move(pixels));
}

XSession::XSession(const std::string& display) {
    handle = XOpenDisplay(display.c_str());
}

XSession::~XSession() {
    if (handle != nullptr) {
        releaseAll();
        XCloseDisplay(asDisplay(handle));
    }
}

std::optional<WindowInfo> XSession::findWindow(const std::string& title) {
    Display* display = asDisplay(handle);
    return searchTree(display, DefaultRootWindow(display), title);
}

// The name joins the held list, so that releaseAll can let the key go if the test does not.
void XSession::press(const std::string& keyName) {
    Display* display = asDisplay(handle);
    const KeyCode code = keyCodeOf(display, keyName);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
    held.push_back(keyName);
}

void XSession::release(const std::string& keyName) {
    Display* display = asDisplay(handle);
    const KeyCode code = keyCodeOf(display, keyName);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    // Removes every entry of that name, so one release settles several presses of the same key. A
    // name that is not in the list changes nothing.
    held.erase(std::remove(held.begin(), held.end(), keyName), held.end());
}

void XSession::tap(const std::string& keyName, int holdMs) {
    // The server times the hold: the release is queued with its delay, so a
    // test descheduled on a busy machine cannot stretch the press.
    Display* display = asDisplay(handle);
    // The key is not put in the held list, since its release is sent along with the press.
    const KeyCode code = keyCodeOf(display, keyName);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, static_cast<unsigned long>(holdMs));
    XSync(display, False);
    // Whatever time the sync took, the caller waits here as well, so tap returns no sooner than
    // holdMs after sending the press.
    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
}

void XSession::releaseAll() {
    // A copy, because release() erases from held and would upset a loop running over it.
    const std::vector<std::string> keys = held;
    for (const std::string& key : keys) {
        release(key);
    }
}

bool XSession::isHeld(const std::string& keyName) {
    Display* display = asDisplay(handle);
    char keys[32];
    XQueryKeymap(display, keys);
    const KeyCode code = keyCodeOf(display, keyName);
    // The key map holds one bit per keycode, 256 in 32 bytes. Keycode 38 is bit 6 of byte 4: 38 /
    // 8 = 4 and 38 % 8 = 6. Code 0 stands for no key and reads as not held.
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

// Reads the whole root window in one request, then copies it pixel by pixel. A failed read gives a
// picture of 0 by 0, which callers can tell by its width.
Screenshot XSession::grabScreen() {
    Display* display = asDisplay(handle);
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    std::vector<Rgb> pixels;
    if (image == nullptr) {
        return Screenshot(0, 0, pixels);
    }
    pixels.reserve(static_cast<std::size_t>(attributes.width * attributes.height));
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            // The shifts are fixed, so the screen must keep red in bits 16 to 23, green in 8 to 15
            // and blue in 0 to 7. There 0x336699 becomes (51, 102, 153).
            pixels.push_back({static_cast<int>((value & image->red_mask) >> 16),
                              static_cast<int>((value & image->green_mask) >> 8),
                              static_cast<int>(value & image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return Screenshot(attributes.width, attributes.height, std::move(pixels));
}

// The position is relative to the parent, which is the root window when 0 is given. The border is
// 0 wide, so the size asked for is the whole size on screen.
unsigned long XSession::openWindow(int x, int y, int width, int height, unsigned long parent) {
    Display* display = asDisplay(handle);
    const Window window = XCreateSimpleWindow(
        display, parent != 0 ? parent : DefaultRootWindow(display), x, y,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
        BlackPixel(display, DefaultScreen(display)), WhitePixel(display, DefaultScreen(display)));
    XMapRaised(display, window);
    // Without a window manager the window is shown as soon as the server has the
    // request, and only a shown window may take the focus.
    XSync(display, False);
    return window;
}

void XSession::focus(unsigned long window) {
    Display* display = asDisplay(handle);
    // The window must be viewable or the server answers with an error. If it stops being viewable
    // later, the focus falls back to following the pointer.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

void XSession::focusFollowsPointer() {
    // PointerRoot is a special value that XSetInputFocus takes in place of a window id.
    focus(PointerRoot);
}

void XSession::movePointer(int x, int y) {
    Display* display = asDisplay(handle);
    // With no source window and the root as destination, x and y are absolute screen positions and
    // the move does not depend on where the pointer was.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
}

void XSession::resizeWindow(unsigned long window, int width, int height) {
    Display* display = asDisplay(handle);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void XSession::askToClose(unsigned long window) {
    Display* display = asDisplay(handle);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. It is a request only: the window stays until that client acts on it.
    XSendEvent(display, window, False, NoEventMask, &request);
    XSync(display, False);
}

void XSession::destroyWindow(unsigned long window) {
    Display* display = asDisplay(handle);
    XDestroyWindow(display, window);
    XSync(display, False);
}

void XSession::killClientOf(unsigned long window) {
    Display* display = asDisplay(handle);
    XKillClient(display, window);
    XSync(display, False);
}

void XSession::unmapWindow(unsigned long window) {
    Display* display = asDisplay(handle);
    XUnmapWindow(display, window);
    XSync(display, False);
}

void XSession::mapWindow(unsigned long window) {
    Display* display = asDisplay(handle);
    XMapWindow(display, window);
    XSync(display, False);
}

void XSession::markHidden(unsigned long window, bool hidden) {
    Display* display = asDisplay(handle);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    if (!hidden) {
        XDeleteProperty(display, window, state);
        XSync(display, False);
        return;
    }
    // Xlib takes 32-bit items as longs.
    const long hiddenAtom = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_HIDDEN", False));
    // Replaces the whole list with this one atom, so other states the window had are gone, as they
    // are after the delete above.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&hiddenAtom), 1);
    XSync(display, False);
}
