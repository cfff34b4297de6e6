// The journal's side of the key, clock and sleep services: a replay's answers,
// a recording's notes of the live ones, and the replay's verdict. Between
// journal_services.cpp, which defines the services over them, the replayer,
// which gives the verdict, and journal.cpp, which defines them; nothing else
// includes this.
#pragma once

#include <cstdint>
#include <string>

namespace journal {

std::uint16_t replayKey(int virtualKey);
std::uint32_t replayTick();
void replaySleep(std::uint32_t milliseconds);
void recordKey(int virtualKey, std::uint16_t answer);
void recordTick(std::uint32_t answer);
void recordSleep(std::uint32_t milliseconds);

// The replayer's end: notes the verdict and, when `said`, prints its line.
void giveVerdict(const std::string& journalName, int status, const std::string& text, bool said,
                 std::uint32_t runMs = 0);

} // namespace journal
