// The two timing rules of the game's keys. The first, which every guarded key
// shares: a key counts only when at least the guard's interval has passed
// since its stamp. Each feature keeps its own program-wide stamp; the guard
// only reads and renews it. The second: a key that acts once per press.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The menu, the name entry and the game's style key each take at most one key
// per this many milliseconds (the bricks have guards of their own).
constexpr std::uint32_t KEY_GUARD_MS = 133;

class KeyGuard {
  public:
    KeyGuard(std::uint32_t& stamp, std::uint32_t intervalMs)
        : stamp(stamp), intervalMs(intervalMs) {}

    // Whether the interval has passed at tick count `now`. Unsigned arithmetic
    // keeps this right across the wrap of the tick count.
    bool passedAt(std::uint32_t now) const { return now - stamp >= intervalMs; }

    // The key is held and the interval has passed; reads the clock once.
    bool ready(int virtualKey) const { return isKeyDown(virtualKey) && passedAt(GetTickCount()); }

    // Like ready, but also stamps the tick count it read when the key counts.
    bool accept(int virtualKey) {
        if (!isKeyDown(virtualKey)) {
            return false;
        }
        const std::uint32_t now = GetTickCount();
        if (!passedAt(now)) {
            return false;
        }
        stamp = now;
        return true;
    }

    // Starts the interval again from now.
    void renew() { stamp = GetTickCount(); }

  private:
    std::uint32_t& stamp;
    std::uint32_t intervalMs;
};

// The other timing rule: a key that acts once per press, however long it is
// held. Polls the key once per call; each such key keeps its latch for the
// whole run, so a key still held from one screen does not act on the next.
class KeyPress {
  public:
    // `isDown` polls the key: the game's keys by default, or a watch's viewer's.
    explicit KeyPress(int virtualKey, bool (*isDown)(int) = isKeyDown)
        : virtualKey(virtualKey), isDown(isDown) {}

    // Whether the key went down since the last call.
    bool pressed() {
        const bool down = isDown(virtualKey);
        const bool wentDown = down && !held;
        held = down;
        return wentDown;
    }

  private:
    int virtualKey;
    bool (*isDown)(int);
    bool held = false;
};
