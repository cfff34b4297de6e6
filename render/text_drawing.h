// The size TileFont draws its text at, for the drawings of render/ that want
// a font's glyphs larger or smaller than its tile. Included by render/ only.
#pragma once

// While one lives, TileFont's drawString and drawNumber draw every glyph and
// every advance `scale` times the font's own, from the same top-left corner;
// the size before it comes back when it goes. Made and ended around one text.
class TextScale {
  public:
    explicit TextScale(float scale);
    ~TextScale();
    TextScale(const TextScale&) = delete;
    TextScale& operator=(const TextScale&) = delete;

  private:
    float previous;
};
