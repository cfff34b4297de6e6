/*
 * Holds a frame back until the interval since the shared stamp has passed, then moves the stamp.
 */
#include "app/frame_limiter.h"

#include "platform/platform.h"

std::uint32_t FrameLimiter::lastReleaseTime = 0;

// Truncated to whole milliseconds: 60 frames per second give 16, not 16.67.
FrameLimiter::FrameLimiter(int fps) : intervalMs(static_cast<std::uint32_t>(1000.0 / fps)) {}

bool FrameLimiter::mustWait() {
    const std::uint32_t now = GetTickCount();
    if (now - lastReleaseTime < intervalMs) {
        return true;
    }
    lastReleaseTime = now;
    return false;
}

std::uint32_t FrameLimiter::msUntilRelease() const {
    const std::uint32_t elapsed = elapsedSince(lastReleaseTime);
    return elapsed < intervalMs ? intervalMs - elapsed : 0;
}
