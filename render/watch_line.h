// A watched game's caption: one line in the small tile font on a dark
// translucent band near the bottom edge of the picture, over whatever screen
// is showing (menu, game, text screens). Any layer from render/ up may
// include this; it draws with its own projection and leaves every OpenGL
// state as it found it.
#pragma once

#include "render/screen_area.h"

// Draws the caption of `text` into the back buffer, over the finished frame:
// for the hook run just before each swap (gameWindow::onEachFrameDrawn).
// Letters, digits and blanks have glyphs (other characters leave a gap); a
// text wider than the picture is cut; "" draws nothing. Keeps the frame's
// pixels under the rows any caption takes, for the call below.
void drawWatchLine(const char* text);

// The same, over the picture already shown, for a watch its viewer paused:
// only the rows of the caption change on screen, the rest of the picture
// stays. The picture shown must be the frame drawWatchLine drew on last
// (with any text, "" too), as during a watch whose hook draws every frame:
// the caption goes over that frame's own pixels, so it replaces the one
// drawn there before instead of overprinting it; "" takes it away. False,
// and nothing drawn, when no such frame is known for the picture as the
// viewport now places it. Leaves the back buffer's caption rows as shown.
bool drawWatchLineOnShownPicture(const char* text);

// The window pixels the caption of `text` covers in the picture as the
// viewport now places it (nothing for ""), for showing only that part.
ScreenArea watchLineArea(const char* text);
