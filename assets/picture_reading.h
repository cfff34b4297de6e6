// A picture as a reader gives it, with the console lines the reader would
// print, so that a picture read on a worker thread is reported on the main
// thread at the moment the game uses it, in the same words and order.
#pragma once

#include "assets/image.h"

#include <memory>
#include <string>
#include <vector>

struct ReaderLine {
    bool onStandardError = false;
    std::string text; // with its line end
};

struct PictureReading {
    std::unique_ptr<Image> image; // nothing when the file cannot be given
    // The image's mipmap levels below the first, when built ahead of the upload
    // (buildMipmapLevels); empty when the texture loader must build them.
    std::vector<unsigned char> mipmapLevels;
    std::vector<ReaderLine> lines;
    // libjpeg's standard error manager would have ended the process (status 1).
    bool endsProcess = false;
};

// Prints the lines to the streams they were written for, standard output
// flushed after each, as the readers print them.
void printReaderLines(const PictureReading& reading);
