// Finding where a picture is fully transparent, so that drawing it there, which
// would change no pixel, can be skipped.
#pragma once

// A rectangle of a picture's pixels: columns x .. x + width - 1 and stored rows
// y .. y + height - 1. Empty when width or height is 0.
struct PixelArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest rectangle (by pixel count) whose alpha values, width x height of
// them one byte each in stored order, are all 0; the first found of equal ones.
PixelArea largestClearArea(const unsigned char* alpha, int width, int height);
