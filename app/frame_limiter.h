// Paces the menu's frames: a frame may end no sooner than the interval after the
// previous release by any limiter.
#pragma once

#include <cstdint>

class FrameLimiter {
  public:
    explicit FrameLimiter(int fps);

    // True while the caller must keep waiting; false releases the frame and stamps the time.
    bool mustWait();

    // Milliseconds until mustWait can release the frame; 0 once it can. Lets a
    // waiting caller sleep through the interval instead of polling it away.
    std::uint32_t msUntilRelease() const;

    std::uint32_t interval() const { return intervalMs; }

    // One stamp for every limiter in the program.
    static std::uint32_t lastReleaseTime;

  private:
    std::uint32_t intervalMs;
};

// Paces the menu at 60 frames per second.
extern FrameLimiter frameLimiter;
