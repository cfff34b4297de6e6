// The keys that answer on every screen, as a desktop game's do: M turns the
// music off and on, F11 switches between full screen and a window. Each
// screen's frame loop calls handleDesktopKeys once per frame, drawn or not, so
// that a run checked without a window polls as the run in it did. Any layer
// from game/ up may include this.
#pragma once

// Polls both keys; a key acts once per press, however long it is held. The
// change is saved in the settings. Returns whether the music was turned off
// or on (a screen that shows it draws again).
bool handleDesktopKeys();
