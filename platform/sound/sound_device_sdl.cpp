// The sound layer on SDL2_mixer. SDL mixes on an audio thread of its own; the
// game only calls in from its main thread. The device may open during static
// initialisation, so all state lives in a function-local static.
#include "platform/sound_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct soundDevice::Stream {
    Mix_Music* music;
    int loops;
};

struct soundDevice::Sample {
    Mix_Chunk* chunk;
    int loops;
};

namespace {

constexpr int OUTPUT_CHANNELS = 2;      // stereo
constexpr int MIX_BUFFER_FRAMES = 1024; // about 23 ms at 44.1 kHz: short enough for effects
constexpr int LOOP_FOREVER = -1;
constexpr int PLAY_ONCE = 0;
constexpr int MIXER_ERROR = -1;
constexpr int ALL_MIXER_CHANNELS = -1;

struct DeviceState {
    bool open = false;
    bool failed = false; // said once, and not tried again
    int effectChannels = 0;
    std::vector<std::unique_ptr<soundDevice::Stream>> streams;
    std::vector<std::unique_ptr<soundDevice::Sample>> samples;
};

DeviceState& device() {
    static DeviceState state;
    return state;
}

// SDL_mixer's music has no mixing channel; it answers to the number just past
// the effect channels.
int streamChannel() {
    return device().effectChannels;
}

int loopsFor(unsigned mode) {
    return (mode & soundDevice::MODE_LOOP_NORMAL) != 0 ? LOOP_FOREVER : PLAY_ONCE;
}

int mixerVolume(int volume) {
    const int clamped = std::clamp(volume, 0, soundDevice::MAX_VOLUME);
    return (clamped * MIX_MAX_VOLUME + soundDevice::MAX_VOLUME / 2) / soundDevice::MAX_VOLUME;
}

// The console belongs to the game: SDL's own log lines (the disk driver
// announces itself, for one) are dropped.
void discardLogLine(void*, int, SDL_LogPriority, const char*) {}

// Drivers and decoders print on stderr when a sound card or a file is missing
// or broken (ALSA a page of configuration errors, mpg123 its resync notes);
// the game says it in one line of its own instead, so their output goes
// nowhere meanwhile.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved;
};

// Runs from exit(), after the global sounds are gone: the audio thread is
// stopped before the process tears down what it might still touch.
void closeDevice() {
    DeviceState& state = device();
    if (!state.open) {
        return;
    }
    state.open = false;
    Mix_HaltMusic();
    Mix_HaltChannel(ALL_MIXER_CHANNELS);
    for (const auto& stream : state.streams) {
        Mix_FreeMusic(stream->music);
        stream->music = nullptr;
    }
    for (const auto& sample : state.samples) {
        Mix_FreeChunk(sample->chunk);
        sample->chunk = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

// The one console line for a sound the game plays without: the whole sound
// when there is no device, or one file.
void sayPlayingWithout(const char* what, const char* reason) {
    std::printf("Playing without %s: %s\n", what, reason);
    std::fflush(stdout);
}

// A file that cannot be opened, a folder or an empty file gets its own reason;
// one that opens but does not decode, the mixer's.
void sayFileNotLoaded(const char* fileName) {
    const std::string mixerReason = Mix_GetError();
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        sayPlayingWithout(fileName, std::strerror(errno));
        return;
    }
    struct stat status {};
    const bool known = fstat(fd, &status) == 0;
    close(fd);
    if (known && S_ISDIR(status.st_mode)) {
        sayPlayingWithout(fileName, std::strerror(EISDIR));
    } else if (known && S_ISREG(status.st_mode) && status.st_size == 0) {
        sayPlayingWithout(fileName, "empty file");
    } else {
        sayPlayingWithout(fileName, mixerReason.c_str());
    }
}

// Opens or loads a file for the device, quietly, and keeps its handle in
// `handles` (the streams or the samples); nullptr, after the console line,
// when the device is closed or the file does not load.
template <typename Handle, typename Load>
Handle* loadInto(std::vector<std::unique_ptr<Handle>>& handles, const char* fileName, unsigned mode,
                 Load load) {
    if (!device().open || fileName == nullptr) {
        return nullptr;
    }
    decltype(load(fileName)) loaded = nullptr;
    {
        const QuietStandardError quiet;
        loaded = load(fileName);
    }
    if (loaded == nullptr) {
        sayFileNotLoaded(fileName);
        return nullptr;
    }
    handles.push_back(std::make_unique<Handle>(Handle{loaded, loopsFor(mode)}));
    return handles.back().get();
}

} // namespace

// SDL_Init connects to D-Bus; on a display without a session bus, libdbus
// loses a buffer of its failed autolaunch, which the leak checker of a
// sanitizer build would report at every exit. It is not the game's to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace soundDevice {

bool init(int mixRate, int maxChannels, unsigned) {
    DeviceState& state = device();
    if (state.open || state.failed) {
        return state.open;
    }
    // The game polls no SDL events, so SDL must leave Ctrl+C and kill to the system.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_LogSetOutputFunction(discardLogLine, nullptr);
    const QuietStandardError quiet;
    if (SDL_Init(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(mixRate, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, MIX_BUFFER_FRAMES) != 0) {
        const std::string reason = SDL_GetError();
        SDL_Quit();
        state.failed = true;
        sayPlayingWithout("sound", reason.c_str());
        return false;
    }
    // Loads the MP3 decoder now rather than at the first track; WAV needs none.
    Mix_Init(MIX_INIT_MP3);
    state.effectChannels = Mix_AllocateChannels(maxChannels);
    state.open = true;
    std::atexit(closeDevice);
    return true;
}

Stream* openStream(const char* fileName, unsigned mode) {
    return loadInto(device().streams, fileName, mode, Mix_LoadMUS);
}

int playStream(int, Stream* stream) {
    if (!device().open || stream == nullptr) {
        return ANY_CHANNEL;
    }
    if (Mix_PlayMusic(stream->music, stream->loops) == MIXER_ERROR) {
        return ANY_CHANNEL;
    }
    return streamChannel();
}

void pauseStream() {
    if (device().open) {
        Mix_PauseMusic();
    }
}

void resumeStream() {
    if (device().open) {
        Mix_ResumeMusic();
    }
}

Sample* loadSample(int, const char* fileName, unsigned mode) {
    return loadInto(device().samples, fileName, mode,
                    [](const char* name) { return Mix_LoadWAV(name); });
}

int playSample(int channel, Sample* sample) {
    const DeviceState& state = device();
    if (!state.open || sample == nullptr) {
        return ANY_CHANNEL;
    }
    const int wanted = channel >= 0 && channel < state.effectChannels ? channel : ANY_CHANNEL;
    const int playing = Mix_PlayChannel(wanted, sample->chunk, sample->loops);
    return playing == MIXER_ERROR ? ANY_CHANNEL : playing;
}

void setVolume(int channel, int volume) {
    const DeviceState& state = device();
    if (!state.open) {
        return;
    }
    // Mix_Volume(-1, ...) would change every channel, so only real channels pass.
    if (channel == streamChannel()) {
        Mix_VolumeMusic(mixerVolume(volume));
    } else if (channel >= 0 && channel < state.effectChannels) {
        Mix_Volume(channel, mixerVolume(volume));
    }
}

} // namespace soundDevice
