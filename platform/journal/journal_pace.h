// Between the journal's files and their tests: the pace of the replay being
// watched (platform/watch.h), by the live clock. It changes no answer: it only
// says how long each replayed tick waits before it is given, and whether the
// frame it begins is shown.
#pragma once

#include "platform/journal/journal_backend.h"

#include <cstdint>

namespace journal {

class ReplayPace {
  public:
    // The longest a tick waits at a time, so that Ctrl+C and the close button
    // are still seen while a slow replay waits.
    static constexpr std::uint32_t LONGEST_WAIT_MS = 50;
    // A recorded tick further from the one before than this, or before it, is
    // another clock (the run's own again after a watch): counted from, not waited for.
    static constexpr std::uint32_t LONGEST_STEP_MS = 5000;
    // A replay further behind its pace than this gives up catching up, so that
    // a machine too slow for the speed still shows a frame now and then.
    static constexpr std::uint32_t LONGEST_LATE_MS = 1000;
    static constexpr std::uint32_t REFRESH_HZ = 60;

    // 2^doublings times the recorded pace, held to watch::SLOWEST..FASTEST_DOUBLINGS.
    void setDoublings(int doublings);
    int doublings() const { return speed; }
    void setUnseen(bool unseen);
    bool unseen() const { return hidden; }
    // The next reading is counted from, as it comes: after a pause, a new
    // speed, the end of the unseen part, a watch started or ended.
    void reanchor() { anchored = false; }

    // A replayed tick `tick`, read at live time `now`; `hurried`: given at once.
    void reading(std::uint32_t tick, std::uint32_t now, bool hurried);
    // How long from `now` until the latest reading is due; 0 once it is.
    std::uint32_t restAt(std::uint32_t now) const;
    // Whether the frame now beginning is shown, `watching` while a watch runs:
    // not while unseen, nor above 1x while the latest reading came more than a
    // refresh late.
    bool showsFrame(bool watching) const;

  private:
    void anchor(std::uint32_t tick, std::uint32_t now);

    int speed = 0;
    bool hidden = false;
    bool anchored = false;
    std::uint32_t anchorTick = 0;
    std::uint32_t anchorLive = 0;
    std::uint32_t lastTick = 0;
    bool waiting = false; // the latest reading is due at `due`
    std::uint32_t due = 0;
    std::uint32_t lateMs = 0; // how late the latest reading came
};

// The one pace of the process.
ReplayPace& replayPace();

// Waits, by `live`'s clock and sleep, until the replayed tick is due.
void keepPace(std::uint32_t tick, const LiveServices& live);

} // namespace journal
