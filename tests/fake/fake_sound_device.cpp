// Fake sound device linked into the tests in place of the SDL2_mixer one.
#include "tests/fake/fake_sound_device.h"

#include "sound/sound_device.h"

#include <list>
#include <map>

struct soundDevice::Stream {
    std::string fileName;
};

struct soundDevice::Sample {
    std::string fileName;
};

namespace {

constexpr int FAKE_CHANNELS = 32;

// Function-local so that sounds built before main can already use it.
struct FakeDevice {
    int inits = 0;
    std::list<soundDevice::Stream> streams; // stable addresses for handles
    std::list<soundDevice::Sample> samples;
    std::vector<fakeSound::PlayRecord> plays;
    std::map<int, int> volumes;
    int nextChannel = 0;
};

FakeDevice& device() {
    static FakeDevice fake;
    return fake;
}

int takeChannel() {
    FakeDevice& fake = device();
    const int channel = fake.nextChannel;
    fake.nextChannel = (fake.nextChannel + 1) % FAKE_CHANNELS;
    return channel;
}

} // namespace

namespace soundDevice {

bool init(int, int, unsigned) {
    ++device().inits;
    return true;
}

Stream* openStream(const char* fileName, unsigned) {
    if (fileName == nullptr) {
        return nullptr;
    }
    device().streams.push_back(Stream{fileName});
    return &device().streams.back();
}

int playStream(int, Stream* stream) {
    if (stream == nullptr) {
        return ANY_CHANNEL;
    }
    const int channel = takeChannel();
    device().plays.push_back({stream->fileName, channel});
    return channel;
}

Sample* loadSample(int, const char* fileName, unsigned) {
    if (fileName == nullptr) {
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

void setVolume(int channel, int volume) { device().volumes[channel] = volume; }

} // namespace soundDevice

namespace fakeSound {

void clearPlays() {
    device().plays.clear();
    device().volumes.clear();
}

int initCount() { return device().inits; }

std::vector<PlayRecord> plays() { return device().plays; }

int playCount(const std::string& fileName) {
    int count = 0;
    for (const PlayRecord& play : device().plays) {
        count += play.fileName == fileName ? 1 : 0;
    }
    return count;
}

int totalPlays() { return static_cast<int>(device().plays.size()); }

int lastVolume() {
    if (device().plays.empty()) {
        return -1;
    }
    const auto found = device().volumes.find(device().plays.back().channel);
    return found == device().volumes.end() ? -1 : found->second;
}

} // namespace fakeSound
