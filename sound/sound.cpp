#include "sound/sound.h"

#include "platform/settings.h"
#include "platform/watch.h"

#include <algorithm>

namespace {

constexpr int MIX_RATE_HZ = 44100;
constexpr int SOFTWARE_CHANNELS = 32;
constexpr unsigned INIT_FLAGS = soundDevice::INIT_GLOBAL_FOCUS;

constexpr unsigned STREAM_MODE =
    soundDevice::MODE_LOOP_NORMAL | soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;
constexpr unsigned SAMPLE_MODE = soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;

// The music that plays, kept here rather than in its Music object: the shell's
// is a local, gone long before its stream stops looping. ANY_CHANNEL until a
// stream starts; a later one that starts takes its place (one plays at a time).
int musicChannel = soundDevice::ANY_CHANNEL;
int musicBaseVolume = 0;
// Whether the music is held (pauseMusic), whatever plays.
bool musicHeld = false;

// The volume at a player's level. Heard loudness grows about as the amplitude
// to the power 0.6, so an amplitude that grows as the square of the level
// makes each step up sound about as large as the one before (level 5 is a
// quarter of the amplitude, -12 dB; level 1 a hundredth, -40 dB). A straight
// line would spend most of the scale on what sounds nearly full.
int atLevel(int volume, int level) {
    constexpr int FULL = settings::MAX_LEVEL * settings::MAX_LEVEL;
    const int clamped = std::clamp(level, 0, settings::MAX_LEVEL);
    return (volume * clamped * clamped + FULL / 2) / FULL;
}

int musicVolumeNow(int volume) {
    const settings::Settings& now = settings::current();
    // Off is silence rather than a held stream, so holding it for a pause and
    // turning it off never undo each other.
    return now.musicOn ? atLevel(volume, now.musicVolume) : 0;
}

int effectVolumeNow(int volume) {
    return atLevel(volume, settings::current().effectsVolume);
}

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

Music::Music(const char* fileName, int volume)
    : stream(soundDevice::openStream(fileName, STREAM_MODE)), channel(NO_CHANNEL), volume(volume),
      playing(false) {}

void Music::play() {
    playing = true;
    channel = soundDevice::playStream(soundDevice::ANY_CHANNEL, stream);
    // Nothing started (no device, no file): whatever played before goes on.
    if (channel == soundDevice::ANY_CHANNEL) {
        return;
    }
    musicChannel = channel;
    musicBaseVolume = volume;
    soundDevice::setVolume(channel, musicVolumeNow(volume));
    // A stream starts playing even when the one before it was held.
    if (musicHeld) {
        soundDevice::pauseStream();
    }
}

Sound::Sound(const char* fileName, int volume)
    : sample(soundDevice::loadSample(soundDevice::ANY_SLOT, fileName, SAMPLE_MODE)), volume(volume),
      channel(NO_CHANNEL) {}

void Sound::play() {
    // A watched game's unseen part, and the frames a fast one skips, are unheard too.
    if (!watch::showsFrame()) {
        return;
    }
    channel = soundDevice::playSample(soundDevice::ANY_CHANNEL, sample);
    if (channel != soundDevice::ANY_CHANNEL) {
        soundDevice::setVolume(channel, effectVolumeNow(volume));
    }
}

void applySoundSettings() {
    if (musicChannel != soundDevice::ANY_CHANNEL) {
        soundDevice::setVolume(musicChannel, musicVolumeNow(musicBaseVolume));
    }
}

void pauseMusic() {
    if (musicHeld) {
        return;
    }
    musicHeld = true;
    if (musicChannel != soundDevice::ANY_CHANNEL) {
        soundDevice::pauseStream();
    }
}

void resumeMusic() {
    if (!musicHeld) {
        return;
    }
    musicHeld = false;
    if (musicChannel != soundDevice::ANY_CHANNEL) {
        soundDevice::resumeStream();
    }
}
