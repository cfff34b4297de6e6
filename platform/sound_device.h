// The small sound layer under the game's music and effects: a mixer on the
// sound card, looping streams and samples played on free channels. The game
// links the SDL2_mixer back end; the tests link a fake that records the calls.
// Only sound/ and the back ends include this.
// Every call on an empty handle, or before the device is open, does nothing.
#pragma once

namespace soundDevice {

struct Stream; // owned by the device for the life of the process
struct Sample; // likewise

constexpr int ANY_CHANNEL = -1;
constexpr int ANY_SLOT = -1;
constexpr int MAX_VOLUME = 255;

// init flags: keep playing while the window is in the background.
constexpr unsigned INIT_GLOBAL_FOCUS = 0x02;

// Mode bits for openStream and loadSample. Files are decoded to the mixer's
// own format whatever they hold, so only the loop bit changes what is heard.
constexpr unsigned MODE_LOOP_NORMAL = 0x02; // starts again from the beginning at the end
constexpr unsigned MODE_16BITS = 0x10;
constexpr unsigned MODE_STEREO = 0x40;

// Opens the sound card; false (and silence from then on) when there is none.
// Later calls change nothing: an open card stays open, a failure is not
// retried. What the game plays without (the whole sound, or a file that
// openStream or loadSample cannot load) is said in one console line,
// "Playing without <what>: <reason>".
bool init(int mixRate, int maxChannels, unsigned flags);

// A track streamed from disk; nullptr when the file cannot be opened.
Stream* openStream(const char* fileName, unsigned mode);
// Starts the stream from the beginning on a channel of its own, apart from
// the effect channels; one stream plays at a time, and it plays even when the
// stream before it was held. Returns the channel, or ANY_CHANNEL when nothing
// started.
int playStream(int channel, Stream* stream);
// Holds the stream that plays where it is (its channel gives nothing), and
// lets it go on from there. Calls do not count: one resumeStream undoes any
// number of pauseStream. Harmless when no stream plays.
void pauseStream();
void resumeStream();

// A short effect loaded into memory; nullptr when the file cannot be loaded.
Sample* loadSample(int slot, const char* fileName, unsigned mode);
// Plays the sample from the start on a free channel (or the one given),
// overlapping earlier plays; returns the channel, or ANY_CHANNEL when none.
int playSample(int channel, Sample* sample);

// 0 (silent) to MAX_VOLUME (full); harmless for a channel that plays nothing.
void setVolume(int channel, int volume);

} // namespace soundDevice
