// Reader for TGA pictures: true-colour 16, 24 and 32 bits, plain or run-length.
#pragma once

#include "assets/image.h"
#include "assets/picture_reading.h"

#include <cstddef>
#include <memory>

// Rows come out in file order: for the usual lower-left origin, the bottom row first.
// Returns nothing for a file that cannot be opened, an unsupported depth, or
// data that is truncated or overruns the picture, after a console line naming
// the file and the reason (after the reader's own message for a file that
// cannot be opened).
// The console line for a file the reader cannot open (start-up's check of the
// pictures gives it too).
constexpr const char* TGA_OPEN_FAILURE_LINE = "Unable to load TGA File!Error, MB_OK";

std::unique_ptr<Image> loadTga(const char* fileName);

// The same reading with the lines kept in the result instead of printed, for
// reading on another thread than the one that reports.
PictureReading readTga(const char* fileName);

// The same decoding over a whole file's bytes already in memory; prints nothing.
std::unique_ptr<Image> decodeTga(const unsigned char* bytes, std::size_t size);
