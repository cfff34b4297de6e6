// Between the platform's back ends only: the window back end names the game's
// X window, so that the key back end counts keys only while that window has
// the keyboard focus. Nothing above platform/ includes this.
#pragma once

namespace keyFocus {

// The game's X window (0: none). Until one is named, keys are read for the
// whole display.
void setGameWindow(unsigned long xWindow);

} // namespace keyFocus
