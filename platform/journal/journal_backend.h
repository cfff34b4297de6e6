// The journal's side of the key, clock and sleep services: a replay's answers,
// and a recording's notes of the live ones. Between journal_services.cpp, which
// defines the services over them, and journal.cpp, which defines them; nothing
// else includes this.
#pragma once

#include <cstdint>

namespace journal {

std::uint16_t replayKey(int virtualKey);
std::uint32_t replayTick();
void replaySleep(std::uint32_t milliseconds);
void recordKey(int virtualKey, std::uint16_t answer);
void recordTick(std::uint32_t answer);
void recordSleep(std::uint32_t milliseconds);

} // namespace journal
