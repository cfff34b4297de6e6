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

struct InitRecord {
    int mixRate;
    int maxChannels;
    unsigned flags;
};

struct OpenRecord {
    std::string fileName;
    unsigned mode;
    bool stream; // a stream opened, not a sample loaded
};

// Forgets the plays, volume calls and pause and resume calls; keeps the
// device's init count, streams and samples, which live for the whole process
// as on the real device, and whether the stream is held.
void clearPlays();

int initCount();
// Arguments of the latest init; all zero before the first.
InitRecord lastInit();
std::vector<PlayRecord> plays();
int playCount(const std::string& fileName);
int totalPlays();
// Volume given to the last play's channel, or -1.
int lastVolume();
// Volume last given to the channel, or -1 when none was given since clearPlays.
int volumeOf(int channel);

// Whether the stream is held, as on the real device: pauseStream holds it,
// resumeStream and playStream let it go.
bool streamHeld();
// pauseStream and resumeStream calls since clearPlays.
int pauseCalls();
int resumeCalls();

// Makes later init calls report that there is no sound card.
void makeInitFail(bool fails);

// Every stream opened and sample loaded, failed ones included, in order.
std::vector<OpenRecord> opens();
// From now on the file cannot be opened or loaded: the device hands back an
// empty handle, as the real one does for a missing or unreadable file.
void makeUnreadable(const std::string& fileName);

} // namespace fakeSound
