// Between the platform's back ends only: the window back end names the game's
// X window and its display, so that the key back end reads the keys there and
// counts them only while that window has the keyboard focus. Nothing above
// platform/ includes this.
#pragma once

namespace keyFocus {

// The game's X window (0: none). Until one is named, keys are read for the
// whole display.
void setGameWindow(unsigned long xWindow);

// The X display the game's window is on, as Xlib names it (nullptr: $DISPLAY,
// the default). Keys are read from that display's key map, whether the window
// went there through GLUT's -display or through $DISPLAY.
void setGameDisplay(const char* displayName);

} // namespace keyFocus
