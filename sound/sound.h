// Background music and sound effects. Every file is opened when its object is
// built; a file that cannot be opened, or a missing sound card, leaves that
// object silent and the game goes on. Any layer from sound/ up may include this.
#pragma once

#include "platform/sound_device.h"

// A sound's channel before its first play.
constexpr int NO_CHANNEL = 66;

// Set once the sound device has been initialised, successfully or not.
extern bool soundDeviceInitTried;

// Initialises the sound device the first time any sound object is built.
void initSoundDeviceOnce();

// What music and effects share: the sound device started before their file is
// opened, and their volume put on the channel of each play.
class Playable {
  public:
    int channel; // of the latest play; NO_CHANNEL before the first
    int volume;  // 0 (silent) to soundDevice::MAX_VOLUME (full)

  protected:
    explicit Playable(int volume);
    // A play started on `playedOn` (ANY_CHANNEL when none did): it plays at the volume.
    void startedOn(int playedOn);
};

// A track streamed from disk that loops for as long as the process runs.
class Music : public Playable {
  public:
    Music(const char* fileName, int volume);
    // Starts the stream; called once per object.
    void play();

    soundDevice::Stream* stream; // empty when the file cannot be opened
    bool playing;
};

// A short effect held in memory; each play overlaps the ones before it.
class Sound : public Playable {
  public:
    Sound(const char* fileName, int volume);
    // Plays the effect once from the start at the object's volume.
    void play();

    soundDevice::Sample* sample; // empty when the file cannot be loaded
};

extern Sound lineRemovedSound;
extern Sound fourLinesRemovedSound;
extern Sound boardDiedSound;
extern Sound brickRotateSound;
extern Sound brickDieSound;
extern Sound brickFallSound;
