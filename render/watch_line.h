// The line that stands over a watched game's frames (placeholder until drawn).
#pragma once

void drawWatchLine(const char* text);
void drawWatchLineOnShownPicture(const char* text);
