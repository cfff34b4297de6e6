// Between the key back end and its tests only: game controllers through SDL2's
// GameController API. SDL's game-controller subsystem starts at the first
// question; pads plugged in or pulled out later are taken up or dropped at the
// next poll. Every pad counts.
#pragma once

#include "platform/keys/controls.h"

namespace pads {

// How far the left stick must lean (of 32767) before it counts as a direction,
// so that a resting or worn stick never moves a brick.
constexpr int STICK_DEAD_ZONE = 16000;
constexpr int RUMBLE_MS = 250;

// Whether any pad holds the input now. SDL is asked at most once a millisecond;
// between, the last answer stands.
bool isDown(PadInput input);

// Whether any pad holds any button, either stick past the dead zone or
// either trigger pulled past it. Asked as isDown is.
bool anyHeld();

// How many pads are open now.
int count();

} // namespace pads
