// Bitmap font built from the tile-font file, drawing on the 640 x 480 overlay.
#pragma once

class TileFont {
public:
    TileFont(int tileWidth, int tileHeight);
    void buildLists();
    void drawString(char* text, int x, int y);
    void drawNumber(int value, int x, int y);
};

extern TileFont smallFont;
extern TileFont largeFont;
