// Real platform back end, the live answers behind the journal's services
// (journal_services.cpp): key state straight from the X server's key map on a
// connection of our own, so keys stay current inside loops that handle no events.
// The key map is the whole display's, so keys count only while the game's
// window has the keyboard focus.
#include "platform/key_focus.h"
#include "platform/live_input.h"
#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace {

// XQueryKeymap answers one bit per key code.
constexpr int KEYMAP_BYTES = 32;
constexpr int BITS_PER_BYTE = 8;
constexpr std::uint64_t MS_PER_SECOND = 1000;
constexpr long NS_PER_MS = 1000000;

Display* keyDisplay() {
    // Opened once and kept for the life of the process; a game without an X
    // server simply sees every key up.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

bool isKeysymDown(Display* display, const char keys[KEYMAP_BYTES], KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    return code != 0 && (keys[code / BITS_PER_BYTE] & (1 << (code % BITS_PER_BYTE))) != 0;
}

struct KeyBinding {
    int virtualKey;
    KeySym keysym;
};

// Several X keys may stand for one virtual key: either Alt, either Return.
constexpr KeyBinding KEY_BINDINGS[] = {
    {VK_RETURN, XK_Return},
    {VK_RETURN, XK_KP_Enter},
    {VK_MENU, XK_Alt_L},
    {VK_MENU, XK_Alt_R},
    {VK_MENU, XK_Meta_L},
    {VK_MENU, XK_Meta_R},
    {VK_MENU, XK_ISO_Level3_Shift},
    {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space},
    {VK_LEFT, XK_Left},
    {VK_UP, XK_Up},
    {VK_RIGHT, XK_Right},
    {VK_DOWN, XK_Down},
};

Window gameXWindow = None;

// The game's window and its ancestors up to the root: under a window manager,
// its frame and the root. Only these are queried: another client's window may
// vanish at any moment, and a request about it would end the game with an X error.
std::vector<Window> gameWindowAndAncestors(Display* display) {
    std::vector<Window> chain;
    for (Window window = gameXWindow; window != None;) {
        chain.push_back(window);
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            break;
        }
        if (children != nullptr) {
            XFree(children);
        }
        window = parent;
    }
    return chain;
}

// Whether the pointer is in the game's window, looking down from `from` (one
// of its ancestors) the way the server finds the window under the pointer.
bool pointerInGameWindow(Display* display, Window from, const std::vector<Window>& chain) {
    Window window = from;
    while (window != gameXWindow) {
        Window root = None;
        Window child = None;
        int rootX, rootY, x, y;
        unsigned mask;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) ||
            std::find(chain.begin(), chain.end(), child) == chain.end()) {
            return false; // on another screen, in another window, or in `window` itself
        }
        window = child;
    }
    return true;
}

// Whether a key typed now would reach the game's window: the focus window gets
// it, or the window under the pointer when that lies inside the focus window
// or the focus follows the pointer. The game's window has no children.
bool gameWindowHasFocus(Display* display) {
    if (gameXWindow == None) {
        return true;
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == gameXWindow) {
        return true;
    }
    if (focus == None) {
        return false;
    }
    const std::vector<Window> chain = gameWindowAndAncestors(display);
    if (focus == PointerRoot) {
        return pointerInGameWindow(display, chain.back(), chain);
    }
    // A window manager's frame around the game may hold the focus.
    return std::find(chain.begin(), chain.end(), focus) != chain.end() &&
           pointerInGameWindow(display, focus, chain);
}

} // namespace

void keyFocus::setGameWindow(unsigned long xWindow) {
    gameXWindow = xWindow;
}

std::uint16_t liveKeyState(int virtualKey) {
    Display* display = keyDisplay();
    if (display == nullptr) {
        return 0;
    }
    char keys[KEYMAP_BYTES];
    XQueryKeymap(display, keys);
    for (const KeyBinding& binding : KEY_BINDINGS) {
        // Most polls find their key up: the focus, a request of its own, is
        // asked only about a key that is down.
        if (binding.virtualKey == virtualKey && isKeysymDown(display, keys, binding.keysym)) {
            return gameWindowHasFocus(display) ? KEY_DOWN_BIT : 0;
        }
    }
    return 0;
}

std::uint32_t liveTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * MS_PER_SECOND +
                             static_cast<std::uint64_t>(now.tv_nsec / NS_PER_MS);
    return static_cast<std::uint32_t>(ms);
}

void liveSleep(std::uint32_t milliseconds) {
    timespec wait{};
    wait.tv_sec = milliseconds / MS_PER_SECOND;
    wait.tv_nsec = static_cast<long>(milliseconds % MS_PER_SECOND) * NS_PER_MS;
    // A signal cuts the sleep short; sleep on for what is left.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
