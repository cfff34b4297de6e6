// Between the platform's back ends only: the live answers of the key, clock and
// sleep services, from the X server and the monotonic clock (platform_x11.cpp).
// The journal's back end (journal_services.cpp) answers the services with
// these, or with a journal's. Nothing above platform/ includes this.
#pragma once

#include <cstdint>

std::uint16_t liveKeyState(int virtualKey);
std::uint32_t liveTickCount();
void liveSleep(std::uint32_t milliseconds);
