// Background music and sound effects. Every file is opened when its object is
// built; a file that cannot be opened, or a missing sound card, leaves that
// object silent and the game goes on. Any layer from sound/ up may include this.
#pragma once

#include "platform/sound_device.h"

// A Music's channel until its stream has been started (a Sound's before its first play).
constexpr int NO_CHANNEL = 66;

// Set once the sound device has been initialised, successfully or not.
extern bool soundDeviceInitTried;

// Initialises the sound device the first time any sound object is built.
void initSoundDeviceOnce();
// For a run that plays nothing (checking journals): before the first sound
// object, leaves the device closed, so every sound is silent and nothing is said.
void keepSoundOff();

// What music and effects share, holding no data of its own (their fields keep
// their order): the sound device started before their file is opened.
class OnSoundDevice {
  protected:
    // Runs before the derived object's fields are made, so before its file is opened.
    OnSoundDevice() { initSoundDeviceOnce(); }
};

// A track streamed from disk that loops for as long as the process runs.
class Music : OnSoundDevice {
  public:
    Music(const char* fileName, int volume);
    // Starts the stream at the object's volume and the player's music level,
    // held if the music is held; called once per object. A stream that starts
    // is the music from then on, even after the object is gone.
    void play();

    soundDevice::Stream* stream; // empty when the file cannot be opened
    int channel;
    int volume; // 0 (silent) to soundDevice::MAX_VOLUME (full)
    bool playing;
};

// A short effect held in memory; each play overlaps the ones before it.
class Sound : OnSoundDevice {
  public:
    Sound(const char* fileName, int volume);
    // Plays the effect once from the start at the object's volume and the
    // player's effects level.
    void play();

    soundDevice::Sample* sample; // empty when the file cannot be loaded
    int volume;                  // 0 (silent) to soundDevice::MAX_VOLUME (full)
    int channel;                 // of the latest play
};

// The player's levels (settings::current()): a Music or a Sound plays at its
// own volume scaled by the music's or the effects' level, MAX_LEVEL leaving it
// as it is and 0 silencing it; music turned off is silent, and goes on, unheard,
// where it is. Every play reads them; applySoundSettings puts the music already
// playing at the current level or off (effects already sounding keep theirs).
void applySoundSettings();
// Holds the music where it is (a pause), and lets it go on from there, heard
// only if the music is on. Calls do not count: one resumeMusic undoes any
// number of pauseMusic. Without a sound device these, like applySoundSettings,
// do nothing.
void pauseMusic();
void resumeMusic();

extern Sound lineRemovedSound;
extern Sound fourLinesRemovedSound;
extern Sound boardDiedSound;
extern Sound brickRotateSound;
extern Sound brickDieSound;
extern Sound brickFallSound;
