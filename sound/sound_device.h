// The small sound layer under the game's music and effects: a mixer on the
// sound card, looping streams and samples played on free channels. The game
// links the SDL2_mixer back end; the tests link a fake that records the calls.
// Every call on an empty handle, or before the device is open, does nothing.
#pragma once

namespace soundDevice {

struct Stream; // owned by the device for the life of the process
struct Sample; // likewise

constexpr int ANY_CHANNEL = -1;
constexpr int ANY_SLOT = -1;
constexpr int MAX_VOLUME = 255;

// Opens the sound card; false (and silence from then on) when there is none.
bool init(int mixRate, int maxChannels, unsigned flags);

// A track that loops for ever once played; nullptr when the file cannot be opened.
Stream* openStream(const char* fileName, unsigned mode);
// Starts the stream on a free channel; returns the channel, or ANY_CHANNEL when none.
int playStream(int channel, Stream* stream);

// A short effect loaded into memory; nullptr when the file cannot be loaded.
Sample* loadSample(int slot, const char* fileName, unsigned mode);
// Plays the sample once from the start on a free channel, overlapping earlier
// plays; returns the channel, or ANY_CHANNEL when none.
int playSample(int channel, Sample* sample);

// 0 (silent) to MAX_VOLUME (full); harmless for a channel that plays nothing.
void setVolume(int channel, int volume);

} // namespace soundDevice
