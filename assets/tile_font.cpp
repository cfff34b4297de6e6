#include "assets/tile_font.h"

// Placeholder until the font reader lands.
TileFont::TileFont(int, int) {}
void TileFont::buildLists() {}
void TileFont::drawString(char*, int, int) {}
void TileFont::drawNumber(int, int, int) {}
