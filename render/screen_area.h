// A rectangle of window pixels, counted from the bottom left as OpenGL counts them.
#pragma once

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
