// Decides which menu frames may repaint only the area where the tori spin.
//
// A menu left alone changes nowhere else: the box, its lighting and the bar stay
// as they were. The box is lit by the spotlight that the frame before placed,
// so a frame shows the same background as the last one once two menu frames in a
// row had the same highlight in the same window. Every so often a whole frame is
// drawn anyway, which repairs anything else that drew on the window.
#pragma once

struct MenuView {
    float highlightY = 0.0f;
    int width = 0;
    int height = 0;

    bool operator==(const MenuView& other) const {
        return highlightY == other.highlightY && width == other.width && height == other.height;
    }
    bool operator!=(const MenuView& other) const { return !(*this == other); }
};

class MenuRepaint {
  public:
    // Menu frames that must have shown the same view before one may be partial.
    static constexpr int STEADY_FRAMES_NEEDED = 2;
    // At most this many partial frames follow one another.
    static constexpr int LONGEST_PARTIAL_RUN = 59;

    // Called once for every menu frame, before it is drawn; true when this frame
    // may repaint only the tori's area.
    bool partOnly(const MenuView& view);

    // Any other screen drew a frame: the next menu frames are drawn whole.
    void otherScreenDrawn();

  private:
    MenuView lastView;
    int steadyFrames = 0; // menu frames in a row, before this one, with lastView
    int partialRun = 0;
};

extern MenuRepaint menuRepaint;
