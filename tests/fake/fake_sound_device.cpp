// Fake sound device linked into the tests in place of the SDL2_mixer one.
#include "tests/fake/fake_sound_device.h"

#include "platform/sound_device.h"

#include <list>
#include <map>
#include <set>

// Stands in for the sound card by keeping what it is told in one shared state object, reached
// through device(). Opening a file goes through openable, which logs the attempt and may refuse
// it; a file let through becomes a handle into a list, and playing that handle appends a play
// record with its channel. Volumes are kept by channel, so that number links a play to its volume.
// The fakeSound functions read this state or steer later calls.
struct soundDevice::Stream {
    std::string fileName;
};

struct soundDevice::Sample {
    std::string fileName;
};

namespace {

constexpr int FAKE_CHANNELS = 32;
// Like the real device, the stream has a channel of its own past the effect channels.
constexpr int FAKE_STREAM_CHANNEL = FAKE_CHANNELS;

// Function-local so that sounds built before main can already use it.
struct FakeDevice {
    int inits = 0;
    bool initFails = false;
    fakeSound::InitRecord lastInit{0, 0, 0};
    std::list<soundDevice::Stream> streams; // stable addresses for handles
    std::list<soundDevice::Sample> samples;
    std::vector<fakeSound::PlayRecord> plays;
    std::vector<fakeSound::OpenRecord> opens;
    std::set<std::string> unreadable;
    std::map<int, int> volumes;
    int nextChannel = 0;
    bool streamHeld = false;
    int pauseCalls = 0;
    int resumeCalls = 0;
};

FakeDevice& device() {
    static FakeDevice fake;
    return fake;
}

// Hands out channels 0 to 31 in turn, then 0 again, so a 33rd effect shares its channel, and its
// volume entry, with the first. clearPlays does not restart the count: take a channel from its
// PlayRecord rather than expecting 0.
int takeChannel() {
    FakeDevice& fake = device();
    const int channel = fake.nextChannel;
    fake.nextChannel = (fake.nextChannel + 1) % FAKE_CHANNELS;
    return channel;
}

// Records the attempt; true when the file may be opened.
bool openable(const char* fileName, unsigned mode, bool stream) {
    // A null name is refused before it is logged, since building a std::string from it is
    // undefined.
    if (fileName == nullptr) {
        return false;
    }
    FakeDevice& fake = device();
    fake.opens.push_back({fileName, mode, stream});
    return fake.unreadable.count(fileName) == 0;
}

} // namespace

namespace soundDevice {

bool init(int mixRate, int maxChannels, unsigned flags) {
    ++device().inits;
    device().lastInit = {mixRate, maxChannels, flags};
    return !device().initFails;
}

Stream* openStream(const char* fileName, unsigned mode) {
    if (!openable(fileName, mode, true)) {
        return nullptr;
    }
    device().streams.push_back(Stream{fileName});
    return &device().streams.back();
}

int playStream(int, Stream* stream) {
    if (stream == nullptr) {
        return ANY_CHANNEL;
    }
    device().plays.push_back({stream->fileName, FAKE_STREAM_CHANNEL});
    // A newly started stream is not held, which is why Music::play pauses again while the music is
    // held.
    device().streamHeld = false;
    return FAKE_STREAM_CHANNEL;
}

void pauseStream() {
    // Counts repeated calls too, so a test can tell that a second pauseMusic never reached the
    // device.
    ++device().pauseCalls;
    device().streamHeld = true;
}

void resumeStream() {
    ++device().resumeCalls;
    device().streamHeld = false;
}

Sample* loadSample(int, const char* fileName, unsigned mode) {
    if (!openable(fileName, mode, false)) {
        return nullptr;
    }
    device().samples.push_back(Sample{fileName});
    return &device().samples.back();
}

int playSample(int, Sample* sample) {
    if (sample == nullptr) {
        return ANY_CHANNEL;
    }
    const int channel = takeChannel();
    device().plays.push_back({sample->fileName, channel});
    return channel;
}

void setVolume(int channel, int volume) {
    // Stores any channel and volume unchecked, even ANY_CHANNEL (-1).
    device().volumes[channel] = volume;
}

} // namespace soundDevice

namespace fakeSound {

void clearPlays() {
    device().plays.clear();
    device().volumes.clear();
    device().pauseCalls = 0;
    device().resumeCalls = 0;
}

int initCount() {
    return device().inits;
}

InitRecord lastInit() {
    return device().lastInit;
}

std::vector<PlayRecord> plays() {
    return device().plays;
}

int playCount(const std::string& fileName) {
    int count = 0;
    for (const PlayRecord& play : device().plays) {
        count += play.fileName == fileName ? 1 : 0;
    }
    return count;
}

int totalPlays() {
    return static_cast<int>(device().plays.size());
}

int lastVolume() {
    if (device().plays.empty()) {
        return -1;
    }
    // Without a setVolume of its own, a play on a reused channel shows the volume left there
    // earlier.
    return volumeOf(device().plays.back().channel);
}

int volumeOf(int channel) {
    // Looks up with find because operator[] would insert a 0, making an unset channel look
    // silenced.
    const auto found = device().volumes.find(channel);
    return found == device().volumes.end() ? -1 : found->second;
}

bool streamHeld() {
    return device().streamHeld;
}

int pauseCalls() {
    return device().pauseCalls;
}

int resumeCalls() {
    return device().resumeCalls;
}

void makeInitFail(bool fails) {
    device().initFails = fails;
}

std::vector<OpenRecord> opens() {
    return device().opens;
}

void makeUnreadable(const std::string& fileName) {
    // Checked only on opening, so handles already given out still play.
    device().unreadable.insert(fileName);
}

} // namespace fakeSound
