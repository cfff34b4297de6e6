// Real platform back end, the live answers behind the journal's services
// (journal_services.cpp): key state straight from the X server's key map on a
// connection of our own, so keys stay current inside loops that handle no events,
// merged with the pads' buttons. The key map is the whole display's, so keys
// count only while the game's window has the keyboard focus. The keys that are
// not keys answer here too: the window left and the demo from the settings,
// any input from the whole key map and every pad.
#include "platform/keys/key_focus.h"
#include "platform/keys/live_controls.h"
#include "platform/keys/live_input.h"
#include "platform/keys/pad_sdl.h"
#include "platform/platform.h"
#include "platform/settings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

namespace {

// XQueryKeymap answers one bit per key code.
constexpr int KEYMAP_BYTES = 32;
constexpr int BITS_PER_BYTE = 8;
constexpr std::uint64_t MS_PER_SECOND = 1000;
constexpr long NS_PER_MS = 1000000;

// The display the game's window is on, once the window back end has named it.
bool gameDisplayNamed = false;
std::string gameDisplayName;
bool keyDisplayOpened = false;
Display* openedKeyDisplay = nullptr;

Display* keyDisplay() {
    // Opened once and kept for the life of the process (or until the window
    // goes to another display); a game without an X server sees every key up.
    if (!keyDisplayOpened) {
        openedKeyDisplay = XOpenDisplay(gameDisplayNamed ? gameDisplayName.c_str() : nullptr);
        keyDisplayOpened = true;
    }
    return openedKeyDisplay;
}

bool isCodeDown(const char keys[KEYMAP_BYTES], int code) {
    return (keys[code / BITS_PER_BYTE] & (1 << (code % BITS_PER_BYTE))) != 0;
}

bool isKeysymDown(Display* display, const char keys[KEYMAP_BYTES], KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    return code != 0 && isCodeDown(keys, code);
}

// The key codes the any-input key has seen up on the key display. A key counts
// as input only once it has been seen up: some X servers hold a key down for
// ever (a stuck modifier, a key pressed through XTEST by a client that never
// let it go), and such a key would keep the idle menu from its demo and end
// each demo at once. A key already held at the first look counts once it is
// let go and pressed again; a key that sticks later looks like one held.
std::bitset<KEYMAP_BYTES * BITS_PER_BYTE> keysSeenUp;

bool anyKeyPressed(Display* display) {
    char keys[KEYMAP_BYTES];
    XQueryKeymap(display, keys);
    bool pressed = false;
    for (std::size_t code = 0; code < keysSeenUp.size(); ++code) {
        if (!isCodeDown(keys, static_cast<int>(code))) {
            keysSeenUp.set(code);
        } else if (keysSeenUp.test(code)) {
            pressed = true;
        }
    }
    return pressed;
}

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

// The window manager's state atoms, once some client has named them (an atom
// never goes away while its server runs); asked for again until then.
Atom stateAtom = None;
Atom hiddenAtom = None;

Atom knownAtom(Display* display, Atom& cached, const char* name) {
    if (cached == None) {
        cached = XInternAtom(display, name, True);
    }
    return cached;
}

// Whether a window manager says the game's window is hidden though mapped (some
// keep the windows of other workspaces mapped and mark them so).
bool markedHidden(Display* display) {
    const Atom state = knownAtom(display, stateAtom, "_NET_WM_STATE");
    const Atom hidden = knownAtom(display, hiddenAtom, "_NET_WM_STATE_HIDDEN");
    if (state == None || hidden == None) {
        return false; // no client ever named them: no window manager marks windows
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Far more states than any window manager sets at once.
    constexpr long MOST_STATES = 64;
    if (XGetWindowProperty(display, gameXWindow, state, 0, MOST_STATES, False, XA_ATOM, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr) {
        return false;
    }
    bool found = false;
    if (type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data); // Xlib hands 32-bit items as longs
        found = std::find(atoms, atoms + count, hidden) != atoms + count;
    }
    XFree(data);
    return found;
}

// The game's window cannot be played in: another window has the keys, or it is
// iconified (unmapped) or hidden on another workspace.
bool gameWindowLeft(Display* display) {
    if (gameXWindow == None) {
        return false;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, gameXWindow, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return true;
    }
    return markedHidden(display) || !gameWindowHasFocus(display);
}

} // namespace

void keyFocus::setGameWindow(unsigned long xWindow) {
    gameXWindow = xWindow;
}

void keyFocus::setGameDisplay(const char* displayName) {
    const bool named = displayName != nullptr;
    if (keyDisplayOpened && named == gameDisplayNamed &&
        (!named || gameDisplayName == displayName)) {
        return;
    }
    if (openedKeyDisplay != nullptr) {
        XCloseDisplay(openedKeyDisplay);
    }
    openedKeyDisplay = nullptr;
    keyDisplayOpened = false;
    stateAtom = None; // another display may be another server
    hiddenAtom = None;
    keysSeenUp.reset();
    gameDisplayNamed = named;
    gameDisplayName = named ? displayName : "";
}

std::uint16_t liveKeyState(int virtualKey) {
    Display* display = keyDisplay();
    bool down = false;
    switch (virtualKey) {
    case VK_WINDOW_LEFT: {
        const bool left =
            settings::current().pauseWhenLeft && display != nullptr && gameWindowLeft(display);
        return left ? KEY_DOWN_BIT : 0;
    }
    case VK_DEMO:
        return settings::current().demo ? KEY_DOWN_BIT : 0;
    case VK_ANY_INPUT:
        // Both asked each time, so that the keys seen up stay current.
        down = display != nullptr && anyKeyPressed(display);
        down = pads::anyHeld() || down;
        break;
    default: {
        // The player's keys and the pad's inputs for this key on the current screen.
        const KeySources& sources = liveKeySources(virtualKey);
        if (display != nullptr) {
            char keys[KEYMAP_BYTES];
            XQueryKeymap(display, keys);
            down = std::any_of(sources.keys.begin(), sources.keys.end(),
                               [&](KeySym keysym) { return isKeysymDown(display, keys, keysym); });
        }
        down =
            down || std::any_of(sources.padInputs.begin(), sources.padInputs.end(), pads::isDown);
        break;
    }
    }
    // Most polls find their key up: the focus, a request of its own, is asked
    // only about a key that is down.
    if (!down) {
        return 0;
    }
    return display == nullptr || gameWindowHasFocus(display) ? KEY_DOWN_BIT : 0;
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
