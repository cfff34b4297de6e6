#include "assets/picture_preloader.h"

#include <system_error>

void PicturePreloader::start(const char* fileName, Reader reader) {
    if (readings.count(fileName) != 0) {
        return;
    }
    try {
        // The name is copied: the thread must not depend on the caller's string.
        readings.emplace(fileName,
                         std::async(std::launch::async, [reader, name = std::string(fileName)] {
                             return reader(name.c_str());
                         }));
    } catch (const std::system_error&) {
        // No thread to be had (a process or memory limit): take reads it instead.
    }
}

PictureReading PicturePreloader::take(const char* fileName, Reader reader) {
    const auto found = readings.find(fileName);
    if (found == readings.end()) {
        return reader(fileName);
    }
    PictureReading reading = found->second.get();
    readings.erase(found);
    return reading;
}
