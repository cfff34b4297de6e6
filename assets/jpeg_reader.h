// Reader for JPEG pictures through libjpeg.
#pragma once

#include "assets/image.h"
#include "assets/picture_reading.h"

#include <memory>

// Always three-byte RGB rows, top row first. Greyscale pictures are expanded to
// RGB and CMYK ones converted. Returns nothing when the file cannot be opened or
// holds a colour layout that has no RGB form, after printing the console line
// and a line with the file's name and the reason; corrupt data ends the process
// with status 1, as libjpeg's standard error manager does, its message on
// standard error after the file's name.
// The console line for a file the reader cannot open (start-up's check of the
// pictures gives it too).
constexpr const char* JPEG_OPEN_FAILURE_LINE = "Unable to load JPG File!";

std::unique_ptr<Image> loadJpeg(const char* fileName);

// The same reading, safe on any thread: prints nothing and never ends the
// process; the lines and the end loadJpeg would give are in the result.
PictureReading readJpeg(const char* fileName);
