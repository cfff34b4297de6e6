// The three operating-system services the whole game runs on: polling a key,
// reading the millisecond tick count, and sleeping. Any layer may include this.
// The game defines them in platform/journal/journal_services.cpp, over the live
// answers of platform/keys/platform_x11.cpp (X11 key map, monotonic clock) or a
// journal's; the tests link a fake of their own (tests/fake/fake_platform.cpp).
#pragma once

#include <cstdint>

enum VirtualKey : int {
    VK_RETURN = 0x0D,
    // Not a key: reads as down while a game's window has lost the keyboard
    // focus, is iconified or hidden, and the player lets that pause a game
    // (settings::Settings::pauseWhenLeft). Polled like a key, so a journal keeps it.
    VK_WINDOW_LEFT = 0x0E,
    VK_MENU = 0x12, // either Alt key
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    // Not keys: the high-score table's own Up, Down and Return (they answer to
    // the player's up, down and confirm keys there). A journal of a release
    // that polled none of them on the table replays with them up, as it ran.
    VK_TABLE_UP = 0x3A,
    VK_TABLE_DOWN = 0x3B,
    VK_TABLE_WATCH = 0x3C,
    // Not a key: reads as down while any key of the keyboard or any button of
    // a pad is down, wherever the game's window has the focus.
    VK_ANY_INPUT = 0x3D,
    // Not a key: reads as down when the settings let an idle menu show a demo
    // (settings::Settings::demo). A journal that never polled it replays
    // without a demo, as it ran.
    VK_DEMO = 0x3E,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_M = 0x4D,
    VK_F11 = 0x7A,
};

// Every key the game polls; each screen polls some of them. The order is part
// of the input journal's format: a journal of formats 1 and 2 counts exactly
// these eight, and its one-byte key records name a key by its place here. A new
// key goes at the end; none is ever moved or removed.
constexpr VirtualKey GAME_KEYS[] = {
    VK_RETURN,   VK_MENU,       VK_ESCAPE,      VK_SPACE,     VK_LEFT, VK_UP,
    VK_RIGHT,    VK_DOWN,       VK_PAUSE,       VK_M,         VK_F11,  VK_WINDOW_LEFT,
    VK_TABLE_UP, VK_TABLE_DOWN, VK_TABLE_WATCH, VK_ANY_INPUT, VK_DEMO};

// Bit set in GetAsyncKeyState's result while the key is held at the moment of the call.
constexpr std::uint16_t KEY_DOWN_BIT = 0x8000;

// Whether the key is held right now, without relying on window events.
std::uint16_t GetAsyncKeyState(int virtualKey);

// Milliseconds from a monotonic clock; wraps after 2^32 ms, so take differences unsigned.
std::uint32_t GetTickCount();

void Sleep(std::uint32_t milliseconds);

inline bool isKeyDown(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & KEY_DOWN_BIT) != 0;
}

// The unsigned difference keeps a guard right across the wrap of the tick count.
inline std::uint32_t elapsedSince(std::uint32_t stamp) {
    return GetTickCount() - stamp;
}
