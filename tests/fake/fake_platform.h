// Test controls for the fake platform back end: a key table and a clock that the
// test sets, so rules code runs unchanged against scripted input and time.
#pragma once

#include "platform/input_screen.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fakePlatform {

// All keys up, clock at 0, no hook, nothing slept.
void reset();

void setKeyDown(int virtualKey, bool down);
void releaseAllKeys();

void setTime(std::uint32_t ticks);
void advance(std::uint32_t milliseconds); // wraps like the real tick count
std::uint32_t now();

// Called at every GetTickCount, before it answers: lets a test script what a
// blocking loop sees (press a key at some time, move the clock on).
void setTickHook(std::function<void()> hook);

// Called at every GetAsyncKeyState with its key, before it answers: for loops
// that read no clock (a still screen polls only keys).
void setKeyPollHook(std::function<void(int virtualKey)> hook);

// Sleep does not block: it moves the clock on and is recorded here.
std::uint32_t totalSleptMs();

// The screens the game told the platform it entered, in order, and the
// rumbles it asked for.
const std::vector<InputScreen>& screensTold();
int rumbleCount();

} // namespace fakePlatform
