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
// What those keys do: the music off or on, full screen or the window, or both;
// saved in the settings (unless a journal is replayed or watched).
void switchDesktop(bool music, bool fullScreen);

// Runs at the start of every frame's handleDesktopKeys (null: nothing): the
// viewer of a watched game takes its turn there, once per frame of the
// watched run. While a watch runs (platform/watch.h) the watched run's own
// M and F11 are polled, as its journal has them, but do nothing: the window
// and the music are the viewer's.
void onEachFrame(void (*hook)());
