/*
 * Replays a reading's stored lines in order, each to the stream its flag selects, adding no line
 * ends.
 */
#include "assets/picture_reading.h"

#include <cstdio>

void printReaderLines(const PictureReading& reading) {
    for (const ReaderLine& line : reading.lines) {
        if (line.onStandardError) {
            std::fputs(line.text.c_str(), stderr);
        } else {
            std::fputs(line.text.c_str(), stdout);
            std::fflush(stdout);
        }
    }
}
