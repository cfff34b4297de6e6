// Test controls for the fake sound device: it plays nothing and records every
// call, so tests can tell which effect an event played and how often.
#pragma once

#include <string>
#include <vector>

namespace fakeSound {

struct PlayRecord {
    std::string fileName; // of the sample or stream played
    int channel;          // the channel it was given
};

// Forgets the plays and volume calls; keeps the device's init count, streams
// and samples, which live for the whole process as on the real device.
void clearPlays();

int initCount();
std::vector<PlayRecord> plays();
int playCount(const std::string& fileName);
int totalPlays();
// Volume given to the last play's channel, or -1.
int lastVolume();

} // namespace fakeSound
