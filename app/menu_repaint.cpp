/*
 * Counts unchanged menu frames and partial repaints to choose how much of the next frame to draw.
 */
#include "app/menu_repaint.h"

bool MenuRepaint::partOnly(const MenuView& view) {
    if (view != lastView) {
        lastView = view;
        steadyFrames = 0;
    }
    const bool steady = steadyFrames >= STEADY_FRAMES_NEEDED;
    ++steadyFrames;
    if (steady && partialRun < LONGEST_PARTIAL_RUN) {
        ++partialRun;
        return true;
    }
    // steadyFrames is kept, so after this whole frame partial ones resume at once.
    partialRun = 0;
    return false;
}

void MenuRepaint::otherScreenDrawn() {
    steadyFrames = 0;
    partialRun = 0;
}
