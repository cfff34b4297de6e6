#include "render/watch_line.h"

void drawWatchLine(const char*) {}

void drawWatchLineOnShownPicture(const char*) {}
