// The journal's side of the key, clock and sleep services: each service's
// answer, from a replay or live and then noted, and the replay's verdict.
// Between journal_services.cpp, which defines the services over them with the
// live answers, the journal's files, which define them, and their tests;
// nothing else includes this.
#pragma once

#include <cstdint>
#include <string>

namespace journal {

// The live answers a back end gives: its key state, clock and sleep.
struct LiveServices {
    std::uint16_t (*keyState)(int virtualKey);
    std::uint32_t (*tickCount)();
    void (*sleep)(std::uint32_t milliseconds);
};

// Each service's answer: a replay's (the innermost watch's, else the run's
// own), or the live one, noted while recording. Outside --verify, a replayed
// tick waits for its pace (journal_pace.h) by the live clock and sleep.
std::uint16_t serveKey(int virtualKey, const LiveServices& live);
std::uint32_t serveTick(const LiveServices& live);
void serveSleep(std::uint32_t milliseconds, const LiveServices& live);

// watch::viewerKeyDown's answer: `live` polls the key on the watching screen.
// The viewer is whoever started the innermost watch: the run (live and noted
// while recording, the journal's while replayed) or the watch around it (its
// journal's); with no watch, the live answer, noted nowhere.
std::uint16_t serveViewerKey(int virtualKey, std::uint16_t (*live)(int virtualKey));

// The replayer's end: notes the verdict and, when `said`, prints its line.
void giveVerdict(const std::string& journalName, int status, const std::string& text, bool said,
                 std::uint32_t runMs = 0);

} // namespace journal
