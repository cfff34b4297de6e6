// Reads pictures on worker threads while the main thread opens the window;
// the main thread takes each one when it needs it, to upload it there.
#pragma once

#include "assets/picture_reading.h"

#include <future>
#include <map>
#include <string>

class PicturePreloader {
  public:
    // readJpeg or readTga: they print nothing and never end the process.
    using Reader = PictureReading (*)(const char* fileName);

    // Starts reading the file on a thread of its own. A name already started
    // is read once.
    void start(const char* fileName, Reader reader);
    // Waits for the file's reading and hands it over; a file never started is
    // read here, on the caller's thread.
    PictureReading take(const char* fileName, Reader reader);

  private:
    // Waited for when the preloader goes, so no reading outlives it.
    std::map<std::string, std::future<PictureReading>> readings;
};
