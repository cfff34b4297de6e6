#include "sound/sound.h"

namespace {

constexpr int MIX_RATE_HZ = 44100;
constexpr int SOFTWARE_CHANNELS = 32;
constexpr unsigned INIT_FLAGS = soundDevice::INIT_GLOBAL_FOCUS;

constexpr unsigned STREAM_MODE =
    soundDevice::MODE_LOOP_NORMAL | soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;
constexpr unsigned SAMPLE_MODE = soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;

} // namespace

// Constant-initialised, so it is already false when the first global sound is built.
bool soundDeviceInitTried = false;

void initSoundDeviceOnce() {
    if (soundDeviceInitTried) {
        return;
    }
    // Without a sound card every later call is silent, so a failure is not retried.
    soundDevice::init(MIX_RATE_HZ, SOFTWARE_CHANNELS, INIT_FLAGS);
    soundDeviceInitTried = true;
}

void keepSoundOff() {
    // Every device call before init does nothing, and init is then never tried.
    soundDeviceInitTried = true;
}

int OnSoundDevice::playedAtVolume(int channel, int volume) {
    soundDevice::setVolume(channel, volume);
    return channel;
}

Music::Music(const char* fileName, int volume)
    : stream(soundDevice::openStream(fileName, STREAM_MODE)), channel(NO_CHANNEL), volume(volume),
      playing(false) {}

void Music::play() {
    playing = true;
    channel = playedAtVolume(soundDevice::playStream(soundDevice::ANY_CHANNEL, stream), volume);
}

Sound::Sound(const char* fileName, int volume)
    : sample(soundDevice::loadSample(soundDevice::ANY_SLOT, fileName, SAMPLE_MODE)), volume(volume),
      channel(NO_CHANNEL) {}

void applySoundSettings() {}

void pauseMusic() {}

void resumeMusic() {}

void Sound::play() {
    channel = playedAtVolume(soundDevice::playSample(soundDevice::ANY_CHANNEL, sample), volume);
}
