// The SDL2_mixer sound layer in this process, heard through SDL's disk audio
// driver: everything the mixer outputs lands in a file, faster than real time,
// and the tests read it back. Each case needs a process of its own (ctest runs
// them so), because SDL picks its driver once.
#include "platform/sound_device.h"
#include "sound/sound.h"
#include "tests/support/disk_recording.h"
#include "tests/support/temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The device is opened at this rate and the test files are written at it too, so a frame in a WAV
// file stands for one frame in the recording. The tests rely on that when they compare lengths and
// exact sample values.
constexpr int MIX_RATE_HZ = 44100;
constexpr int MIX_CHANNELS = 32;
constexpr int RECORDED_CHANNELS = 2; // the device mixes 16-bit stereo
constexpr int BYTES_PER_FRAME = RECORDED_CHANNELS * 2;
constexpr unsigned LOOPING =
    soundDevice::MODE_LOOP_NORMAL | soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;
constexpr unsigned ONCE = soundDevice::MODE_16BITS | soundDevice::MODE_STEREO;

// Milliseconds of real time per mixing buffer: about twenty times faster than playback.
constexpr const char* DISK_DELAY_MS = "1";
// Counts only the time slept between polls, so a wait gives up after 60000 / 10 = 6000 polls.
constexpr int RECORD_TIMEOUT_MS = 60000;
constexpr int POLL_MS = 10;

// Two plays at once add up to 16000, well inside the 16-bit limit of 32767, so sums are not
// clipped. Half and a quarter of it are whole numbers as well, 4000 and 2000.
constexpr int LEVEL = 8000;             // amplitude of the test tones
constexpr int SILENCE_THRESHOLD = 16;   // below this a frame counts as silent
constexpr int MIX_BUFFER_FRAMES = 1024; // the most a volume change can lag behind a play
// Turns seconds into a frame count, dropping any fraction: 0.25 s is 11025 frames and 0.5 s is
// 22050.
constexpr int frames(double seconds) {
    return static_cast<int>(seconds * MIX_RATE_HZ);
}

// 16-bit stereo PCM WAV of the given frames (the same value on both sides).
void writeWav(const std::string& path, const std::vector<int16_t>& frames) {
    // WAV numbers are little-endian, so the lowest byte goes out first whatever the byte order of
    // the machine: 44100 (0xAC44) in four bytes is 44 AC 00 00.
    const auto word = [](std::ofstream& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    const uint32_t dataBytes = static_cast<uint32_t>(frames.size()) * BYTES_PER_FRAME;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size counts what follows the size field itself: 4 bytes for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header make 36, then the samples.
    word(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    word(out, 16, 4); // format chunk size
    word(out, 1, 2);  // PCM
    word(out, RECORDED_CHANNELS, 2);
    word(out, MIX_RATE_HZ, 4);
    word(out, MIX_RATE_HZ * BYTES_PER_FRAME, 4); // bytes per second
    word(out, BYTES_PER_FRAME, 2);
    word(out, 16, 2); // bits per sample
    out.write("data", 4);
    word(out, dataBytes, 4);
    for (const int16_t value : frames) {
        for (int side = 0; side < RECORDED_CHANNELS; ++side) {
            word(out, static_cast<uint16_t>(value), 2);
        }
    }
}

// A steady level: two overlapping plays add up exactly, whatever their offset.
std::vector<int16_t> steady(double seconds, int level) {
    return std::vector<int16_t>(static_cast<std::size_t>(frames(seconds)),
                                static_cast<int16_t>(level));
}

// The mixer's output so far, as the left side of each frame.
class Recording {
  public:
    explicit Recording(std::string path) : path(std::move(path)) {}

    int frameCount() const { return recordedFrames(path); }

    // Waits until at least the given number of frames has been mixed.
    bool waitFor(int count) const {
        // Returns as soon as enough frames are there, but the mixer goes on writing meanwhile.
        // What a test reads afterwards may therefore be longer than it asked for, and tests bound
        // their ranges by frame numbers or by the size they actually read.
        for (int waited = 0; waited < RECORD_TIMEOUT_MS; waited += POLL_MS) {
            if (frameCount() >= count) {
                return true;
            }
            usleep(POLL_MS * 1000);
        }
        return false;
    }

    std::vector<int> left() const { return recordedLeft(path); }

  private:
    // Only the path is kept, so an object made before the file exists is fine as long as it is not
    // asked for frames, and a fixture can replace it by plain assignment.
    std::string path;
};

// Highest absolute value in the half-open range [from, to), cut to what was recorded. An empty
// range gives 0, the same as silence, so a test has to wait until its range is recorded before a
// low peak means anything.
int peak(const std::vector<int>& values, int from, int to) {
    int highest = 0;
    for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(values.size())); ++i) {
        highest = std::max(highest, std::abs(values[i]));
    }
    return highest;
}

// Counts over the same half-open, clipped range as the peak. The test gets the signed value, so a
// caller that means loudness has to take the absolute value itself.
int countWhere(const std::vector<int>& values, int from, int to,
               const std::function<bool(int)>& test) {
    int count = 0;
    for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(values.size())); ++i) {
        count += test(values[i]) ? 1 : 0;
    }
    return count;
}

// First audible frame at or after the given one, or -1.
int firstSound(const std::vector<int>& values, int from) {
    // The comparison is strict: a value of 16 is still silence and 17 is sound. The search for
    // silence further down uses the exact opposite, so each frame is one or the other.
    for (int i = std::max(from, 0); i < static_cast<int>(values.size()); ++i) {
        if (std::abs(values[i]) > SILENCE_THRESHOLD) {
            return i;
        }
    }
    return -1;
}

// SDL picks its driver once per process.
bool deviceUsedInThisProcess = false;

// Prepares the folder and the environment but leaves the device closed, so that a derived fixture
// can open it in its setup or a test can do so itself and watch what is printed.
class SdlSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (deviceUsedInThisProcess) {
            GTEST_SKIP() << "needs a process of its own, as ctest runs it";
        }
        // Set before anything can fail, so a second test in the same process is skipped even when
        // the first one's setup did not finish.
        deviceUsedInThisProcess = true;
        // The folder has to exist before the environment is set, because the recording's path,
        // which goes into the environment, is made from it.
        folder.emplace("zorblax-sound");
        setEnvironment();
    }

    // Runs before the device is opened, since SDL looks at these variables when it starts its
    // audio. A derived fixture overrides it to choose another driver. The last argument of 1
    // replaces a value already set in the caller's shell.
    virtual void setEnvironment() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recordingPath().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", DISK_DELAY_MS, 1);
    }

    std::string file(const std::string& name) const { return folder->file(name); }
    std::string recordingPath() const { return file("recording.raw"); }

    // Empty in a skipped test, which thus makes no directory. The file helpers dereference it
    // without a check, so they may be called only after the base setup has got past its skip.
    std::optional<TempDirectory> folder;
    // A placeholder with no path until the disk fixture's setup gives it the real one, which
    // depends on the folder.
    Recording recording{""};
};

class DiskSoundTest : public SdlSoundTest {
  protected:
    void SetUp() override {
        SdlSoundTest::SetUp();
        // A skip or a fatal failure in the base setup returns only from that function, not from
        // this one. Without this check a skipped test would go on to build the recording's path
        // from an empty optional.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        recording = Recording(recordingPath());
        // A fatal failure here also keeps GoogleTest from running the test body, so the bodies can
        // count on an open device.
        ASSERT_TRUE(soundDevice::init(MIX_RATE_HZ, MIX_CHANNELS, soundDevice::INIT_GLOBAL_FOCUS));
    }

    // The number of frames recorded so far is also the index of the next one. Taken just before a
    // play, it marks where to start looking for that play's sound and leaves out whatever came
    // earlier.
    int frameNow() const { return recording.frameCount(); }
};

// A stream of half a second: a quarter of a second at LEVEL, then a quarter of silence.
constexpr double TRACK_SECONDS = 0.5;
constexpr double TRACK_SOUNDING_SECONDS = 0.25;
// 0.05 s is 2205 frames, a little more than two mixing buffers (2048), so a start or an end that
// is off by a buffer does not spoil a measurement.
constexpr double EDGE_SECONDS = 0.05; // allowance around the track's edges

std::vector<int16_t> trackFrames() {
    std::vector<int16_t> track = steady(TRACK_SOUNDING_SECONDS, LEVEL);
    // Growing the vector pads it with zeros: 11025 frames at the level, then 11025 silent ones.
    track.resize(static_cast<std::size_t>(frames(TRACK_SECONDS)), 0);
    return track;
}

TEST_F(DiskSoundTest, LoopingStreamStartsAgainFromTheBeginningAtItsEnd) {
    writeWav(file("track.wav"), trackFrames());
    soundDevice::Stream* stream = soundDevice::openStream(file("track.wav").c_str(), LOOPING);
    ASSERT_NE(stream, nullptr);
    const int calledAt = frameNow();
    const int channel = soundDevice::playStream(soundDevice::ANY_CHANNEL, stream);
    EXPECT_GE(channel, MIX_CHANNELS) << "the stream's channel is apart from the effect channels";
    soundDevice::setVolume(channel, soundDevice::MAX_VOLUME);

    const int passes = 4;
    // Four passes take 2 s and the wait is for 3 s, because the last turn of the loop below still
    // looks for the start of a fifth pass.
    ASSERT_TRUE(recording.waitFor(calledAt + frames(passes * TRACK_SECONDS) + frames(1.0)));
    const std::vector<int> heard = recording.left();
    const int edge = frames(EDGE_SECONDS);
    int passStart = firstSound(heard, calledAt);
    // For a pass that starts at frame p, sound is measured from p + 2205 to p + 8820 and silence
    // from p + 13230 to p + 19845. The search for the next pass begins at p + 13230, inside the
    // gap, so it cannot find the present pass again. If no next pass is heard, -1 comes back and
    // the distance check fails.
    for (int pass = 0; pass < passes; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_GE(passStart, 0) << "the track was not heard";
        const int soundEnd = passStart + frames(TRACK_SOUNDING_SECONDS);
        EXPECT_EQ(peak(heard, passStart + edge, soundEnd - edge), LEVEL);
        EXPECT_LE(peak(heard, soundEnd + edge, passStart + frames(TRACK_SECONDS) - edge),
                  SILENCE_THRESHOLD);
        const int nextStart = firstSound(heard, soundEnd + edge);
        EXPECT_NEAR(nextStart - passStart, frames(TRACK_SECONDS), MIX_BUFFER_FRAMES);
        passStart = nextStart;
    }
}

TEST_F(DiskSoundTest, StreamWithoutTheLoopBitPlaysOnce) {
    writeWav(file("track.wav"), trackFrames());
    soundDevice::Stream* stream = soundDevice::openStream(file("track.wav").c_str(), ONCE);
    ASSERT_NE(stream, nullptr);
    const int calledAt = frameNow();
    soundDevice::playStream(soundDevice::ANY_CHANNEL, stream);

    // Waits for 3 s, the same as the looping test, so a track of 0.5 s that did start again would
    // have been heard several times over.
    ASSERT_TRUE(recording.waitFor(calledAt + frames(4 * TRACK_SECONDS) + frames(1.0)));
    const std::vector<int> heard = recording.left();
    const int start = firstSound(heard, calledAt);
    ASSERT_GE(start, 0);
    EXPECT_EQ(peak(heard, start, start + frames(TRACK_SOUNDING_SECONDS)), LEVEL);
    // Nothing may follow the one pass, so the rest of the recording has to be exactly 0, not
    // merely below the threshold.
    EXPECT_EQ(peak(heard, start + frames(TRACK_SECONDS), static_cast<int>(heard.size())), 0);
}

TEST_F(DiskSoundTest, TwoQuickPlaysOfOneSampleOverlapOnTwoChannels) {
    constexpr double SAMPLE_SECONDS = 0.5;
    writeWav(file("blip.wav"), steady(SAMPLE_SECONDS, LEVEL));
    soundDevice::Sample* sample =
        soundDevice::loadSample(soundDevice::ANY_SLOT, file("blip.wav").c_str(), ONCE);
    ASSERT_NE(sample, nullptr);

    // Alone first, to know what one play sounds like.
    const int aloneAt = frameNow();
    const int alone = soundDevice::playSample(soundDevice::ANY_CHANNEL, sample);
    EXPECT_GE(alone, 0);
    // The sample lasts half of this wait, so the single play is over before the double one begins
    // and cannot add to its level.
    ASSERT_TRUE(recording.waitFor(aloneAt + frames(2 * SAMPLE_SECONDS)));

    // No wait stands between the two plays: the first is still sounding when the second asks for a
    // channel, so a free one has to be found rather than the busy one cut off.
    const int twiceAt = frameNow();
    const int first = soundDevice::playSample(soundDevice::ANY_CHANNEL, sample);
    const int second = soundDevice::playSample(soundDevice::ANY_CHANNEL, sample);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_LT(first, MIX_CHANNELS);
    EXPECT_LT(second, MIX_CHANNELS);
    EXPECT_NE(first, second);
    ASSERT_TRUE(recording.waitFor(twiceAt + frames(2 * SAMPLE_SECONDS)));

    const std::vector<int> heard = recording.left();
    EXPECT_EQ(peak(heard, aloneAt, twiceAt), LEVEL);
    EXPECT_EQ(peak(heard, twiceAt, static_cast<int>(heard.size())), 2 * LEVEL);
    // They sound together for most of their length, not one after the other.
    EXPECT_GT(countWhere(heard, twiceAt, static_cast<int>(heard.size()),
                         [](int value) { return value == 2 * LEVEL; }),
              frames(SAMPLE_SECONDS) - 2 * MIX_BUFFER_FRAMES);
}

TEST_F(DiskSoundTest, EffectVolumeFollowsTheScaleFromSilentToFull) {
    constexpr double SAMPLE_SECONDS = 0.5;
    writeWav(file("blip.wav"), steady(SAMPLE_SECONDS, LEVEL));
    Sound effect(file("blip.wav").c_str(), soundDevice::MAX_VOLUME);
    ASSERT_NE(effect.sample, nullptr);
    struct Case {
        int volume;
        int level;
    };
    // 255 stands for full volume, and 128 and 64 are expected to give a half and a quarter: 4000
    // and 2000.
    const Case cases[] = {{255, LEVEL}, {128, LEVEL / 2}, {64, LEVEL / 4}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume));
        // One object is used for all four cases, so this also checks that a play takes the volume
        // as it is now and not as it was when the sound was made.
        effect.volume = c.volume;
        const int calledAt = frameNow();
        effect.play();
        ASSERT_TRUE(recording.waitFor(calledAt + frames(2 * SAMPLE_SECONDS)));
        const std::vector<int> heard = recording.left();
        const int end = calledAt + frames(2 * SAMPLE_SECONDS);
        // The volume is set just after the play starts, so one mixing buffer
        // may still come out at the channel's earlier volume.
        const int allowance = 2 * MIX_BUFFER_FRAMES;
        if (c.level == 0) {
            EXPECT_LE(countWhere(heard, calledAt, end,
                                 [](int value) { return std::abs(value) > SILENCE_THRESHOLD; }),
                      allowance);
        } else {
            // Two percent of the expected level: 160 at 8000, 80 at 4000 and 40 at 2000. That
            // leaves room for rounding in the volume scale but keeps the cases well apart.
            const int tolerance = c.level / 50;
            EXPECT_GE(countWhere(heard, calledAt, end,
                                 [&](int value) { return std::abs(value - c.level) <= tolerance; }),
                      frames(SAMPLE_SECONDS) - allowance);
        }
    }
}

TEST_F(DiskSoundTest, EachVolumeCallReachesOnlyItsOwnChannel) {
    // The effect has to outlast all five measurements below. Each spans 0.5 s of sound, but the
    // mixer runs on between them faster than real time, so 10 s leaves plenty to spare.
    constexpr double EFFECT_SECONDS = 10.0;
    constexpr int HALF_VOLUME = 128;
    writeWav(file("drone.wav"), steady(TRACK_SECONDS, LEVEL));
    writeWav(file("hum.wav"), steady(EFFECT_SECONDS, LEVEL));
    Music music(file("drone.wav").c_str(), soundDevice::MAX_VOLUME);
    Sound effect(file("hum.wav").c_str(), HALF_VOLUME);
    ASSERT_NE(music.stream, nullptr);
    ASSERT_NE(effect.sample, nullptr);
    music.play();
    effect.play();
    ASSERT_GE(music.channel, MIX_CHANNELS);
    ASSERT_GE(effect.channel, 0);

    // Skips 0.2 s (8820 frames) so that the last volume change has reached the output, then takes
    // the peak of the next 0.3 s. The wait is checked with EXPECT because ASSERT cannot be used in
    // a function that returns a value.
    const auto levelAfterAWhile = [&] {
        const int from = frameNow() + frames(0.2);
        EXPECT_TRUE(recording.waitFor(from + frames(0.3)));
        return peak(recording.left(), from, from + frames(0.3));
    };
    // Music at full volume and the effect at half: 8000 + 4000 = 12000. Since the two
    // contributions differ, the sum tells which of them a call has changed.
    EXPECT_EQ(levelAfterAWhile(), LEVEL + LEVEL / 2);

    // What an effect with an empty handle passes on, and channels that play nothing.
    for (const int channel : {soundDevice::ANY_CHANNEL, NO_CHANNEL, -2, MIX_CHANNELS - 1}) {
        soundDevice::setVolume(channel, 0);
    }
    EXPECT_EQ(levelAfterAWhile(), LEVEL + LEVEL / 2);

    // From here the sum goes 0 + 4000, then 4000 + 4000, then 4000 + 0.
    soundDevice::setVolume(music.channel, 0);
    EXPECT_EQ(levelAfterAWhile(), LEVEL / 2);
    soundDevice::setVolume(music.channel, HALF_VOLUME);
    EXPECT_EQ(levelAfterAWhile(), LEVEL);
    soundDevice::setVolume(effect.channel, 0);
    EXPECT_EQ(levelAfterAWhile(), LEVEL / 2);
}

// A stream whose every frame tells where in it the frame is: a ramp that
// climbs one step every RAMP_FRAMES_PER_STEP frames from RAMP_START, never silent.
constexpr double RAMP_SECONDS = 2.0;
constexpr int RAMP_START = 1000;
constexpr int RAMP_FRAMES_PER_STEP = 8;

std::vector<int16_t> rampFrames() {
    std::vector<int16_t> ramp;
    for (int i = 0; i < frames(RAMP_SECONDS); ++i) {
        // The integer division gives eight frames in a row the same value: frames 0 to 7 are 1000
        // and frame 8 is 1001. The last of the 88200 frames is 1000 + 88199 / 8 = 12024, still
        // within 16 bits.
        ramp.push_back(static_cast<int16_t>(RAMP_START + i / RAMP_FRAMES_PER_STEP));
    }
    return ramp;
}

// First silent frame at or after the given one, or -1.
int firstSilence(const std::vector<int>& values, int from) {
    for (int i = std::max(from, 0); i < static_cast<int>(values.size()); ++i) {
        if (std::abs(values[i]) <= SILENCE_THRESHOLD) {
            return i;
        }
    }
    return -1;
}

TEST_F(DiskSoundTest, PausedStreamFallsSilentThenGoesOnFromWhereItWas) {
    constexpr double PAUSE_SECONDS = 0.5;
    writeWav(file("ramp.wav"), rampFrames());
    soundDevice::Stream* stream = soundDevice::openStream(file("ramp.wav").c_str(), ONCE);
    ASSERT_NE(stream, nullptr);
    // Harmless before any stream plays.
    soundDevice::pauseStream();
    soundDevice::resumeStream();
    const int calledAt = frameNow();
    soundDevice::playStream(soundDevice::ANY_CHANNEL, stream);
    ASSERT_TRUE(recording.waitFor(calledAt + frames(RAMP_SECONDS / 4)));

    soundDevice::pauseStream();
    soundDevice::pauseStream(); // calls do not count: one resume is enough
    const int pausedAt = frameNow();
    ASSERT_TRUE(recording.waitFor(pausedAt + frames(PAUSE_SECONDS)));
    soundDevice::resumeStream();
    const int resumedAt = frameNow();
    // About 1.5 s of the ramp is left at this point, so waiting 2.5 s records its end and the
    // silence after it.
    ASSERT_TRUE(recording.waitFor(resumedAt + frames(RAMP_SECONDS) + frames(0.5)));

    const std::vector<int> heard = recording.left();
    const int end = static_cast<int>(heard.size());
    const int start = firstSound(heard, calledAt);
    ASSERT_GE(start, 0) << "the stream was not heard";
    EXPECT_EQ(heard[start], RAMP_START) << "from its beginning";
    // A call takes effect at the next mixing buffer; one may be mixed but not yet recorded.
    const int lag = 2 * MIX_BUFFER_FRAMES;
    // The ramp itself has no silent frame, so the first silence after its start has to be the
    // pause.
    const int stopped = firstSilence(heard, start);
    ASSERT_GT(stopped, start);
    EXPECT_NEAR(stopped, pausedAt, lag);
    const int resumed = firstSound(heard, stopped);
    ASSERT_GT(resumed, stopped) << "the stream never came back";
    EXPECT_NEAR(resumed, resumedAt, lag);
    // The stop and the resume may each be off by 2048 frames, so the silence has to last at least
    // 22050 - 4096 = 17954 frames.
    EXPECT_GE(resumed - stopped, frames(PAUSE_SECONDS) - 2 * lag) << "silent all through the pause";

    // Where it stopped, not where it would be by now, nor at its beginning.
    EXPECT_NEAR(heard[resumed], heard[stopped - 1], 1);
    // And on to its end, every frame heard once.
    const int sounding = countWhere(heard, calledAt, end,
                                    [](int value) { return std::abs(value) > SILENCE_THRESHOLD; });
    // Frames lost or repeated around the pause would change this total of 88200. The other checks
    // look only at single frames.
    EXPECT_NEAR(sounding, frames(RAMP_SECONDS), RAMP_FRAMES_PER_STEP);
    const int finished = firstSilence(heard, resumed);
    ASSERT_GT(finished, resumed);
    EXPECT_EQ(heard[finished - 1], RAMP_START + (frames(RAMP_SECONDS) - 1) / RAMP_FRAMES_PER_STEP);
    EXPECT_EQ(peak(heard, finished, end), 0);
}

TEST_F(DiskSoundTest, StreamVolumeFollowsTheScaleWhileItPlays) {
    writeWav(file("drone.wav"), steady(TRACK_SECONDS, LEVEL));
    soundDevice::Stream* stream = soundDevice::openStream(file("drone.wav").c_str(), LOOPING);
    ASSERT_NE(stream, nullptr);
    const int channel = soundDevice::playStream(soundDevice::ANY_CHANNEL, stream);
    ASSERT_GE(channel, MIX_CHANNELS);
    struct Case {
        int volume;
        int level;
    };
    // The last case goes back to full after 0, which shows that a stream turned down to silence
    // keeps playing and can be heard again.
    const Case cases[] = {{255, LEVEL}, {128, LEVEL / 2}, {64, LEVEL / 4}, {0, 0}, {255, LEVEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume));
        soundDevice::setVolume(channel, c.volume);
        // Measures from two mixing buffers after the call, so frames mixed at the earlier volume
        // are left out and the level can be required exactly in each frame.
        const int from = frameNow() + 2 * MIX_BUFFER_FRAMES;
        ASSERT_TRUE(recording.waitFor(from + frames(0.3)));
        const std::vector<int> heard = recording.left();
        EXPECT_EQ(peak(heard, from, from + frames(0.3)), c.level);
        EXPECT_EQ(countWhere(heard, from, from + frames(0.3),
                             [&](int value) { return value != c.level; }),
                  0)
            << "steady at that level";
    }
}

TEST_F(DiskSoundTest, MissingOrUnreadableFilesGiveEmptyHandlesAndSilence) {
    std::ofstream(file("text.wav")) << "these are not sound samples\n";
    std::ofstream(file("text.mp3")) << "these are not sound samples either\n";
    std::ofstream(file("empty.wav"));
    std::ofstream(file("empty.mp3"));
    fs::create_directory(file("folder.wav"));
    fs::create_directory(file("folder.mp3"));

    // Each failed load says once what the game plays without, and why.
    const std::map<std::string, std::string> reasons = {
        {"missing", "No such file or directory"},
        {"empty", "empty file"},
        {"folder", "Is a directory"},
    };
    const auto expectLine = [&](const std::string& name, const std::string& said) {
        const std::string start = "Playing without " + file(name) + ": ";
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        ASSERT_EQ(said.rfind(start, 0), 0u) << said;
        const std::string reason = said.substr(start.size());
        // The name up to its dot is the key, so one table serves both kinds of file: "empty.wav"
        // and "empty.mp3" both look up "empty".
        const auto known = reasons.find(name.substr(0, name.find('.')));
        if (known != reasons.end()) {
            EXPECT_EQ(reason, known->second + "\n");
        } else {
            EXPECT_GT(reason.size(), 1u) << "the mixer's reason";
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        }
    };

    const int calledAt = frameNow();
    for (const char* name : {"missing.wav", "text.wav", "empty.wav", "folder.wav"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(soundDevice::loadSample(soundDevice::ANY_SLOT, file(name).c_str(), ONCE),
                  nullptr);
        // Ends the capture before the wrapper object below loads the same file, so the text
        // checked comes from the one direct call.
        expectLine(name, testing::internal::GetCapturedStdout());
        Sound effect(file(name).c_str(), soundDevice::MAX_VOLUME);
        EXPECT_EQ(effect.sample, nullptr);
        // Played twice because the first play stores what it got in the channel, and a second one
        // after a failure has to leave it just as empty.
        effect.play();
        effect.play();
        EXPECT_EQ(effect.channel, soundDevice::ANY_CHANNEL);
    }
    for (const char* name : {"missing.mp3", "text.mp3", "empty.mp3", "folder.mp3"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(soundDevice::openStream(file(name).c_str(), LOOPING), nullptr);
        expectLine(name, testing::internal::GetCapturedStdout());
        Music music(file(name).c_str(), soundDevice::MAX_VOLUME);
        EXPECT_EQ(music.stream, nullptr);
        music.play();
        EXPECT_EQ(music.channel, soundDevice::ANY_CHANNEL);
    }
    EXPECT_EQ(soundDevice::playSample(soundDevice::ANY_CHANNEL, nullptr), soundDevice::ANY_CHANNEL);
    EXPECT_EQ(soundDevice::playStream(soundDevice::ANY_CHANNEL, nullptr), soundDevice::ANY_CHANNEL);
    EXPECT_EQ(soundDevice::loadSample(soundDevice::ANY_SLOT, nullptr, ONCE), nullptr);
    EXPECT_EQ(soundDevice::openStream(nullptr, LOOPING), nullptr);

    ASSERT_TRUE(recording.waitFor(calledAt + frames(1.0)));
    const std::vector<int> heard = recording.left();
    EXPECT_EQ(peak(heard, 0, static_cast<int>(heard.size())), 0);
}

TEST_F(DiskSoundTest, SignalsStillEndTheProgram) {
    // SDL would turn Ctrl+C into an event that the game never reads.
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        // With no new action given, sigaction only reports the present one. The setup has already
        // opened the device, so a handler installed by SDL would show here.
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

TEST_F(DiskSoundTest, ExitWhileTheMixerPlaysEndsCleanly) {
    // In this style the child is the test program started afresh up to this statement, with its
    // own setup and its own device. A plain fork would copy only the calling thread and leave the
    // mixer's thread behind.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeWav(file("track.wav"), trackFrames());
    writeWav(file("blip.wav"), steady(TRACK_SECONDS, LEVEL));
    // The exit comes while the stream and the effect are set up, and std::exit does not destroy
    // the two local objects. The end of the process has to cope with that, returning success and
    // writing nothing to the error output, which is what the empty pattern demands.
    EXPECT_EXIT(
        {
            Music music(file("track.wav").c_str(), soundDevice::MAX_VOLUME);
            music.play();
            Sound effect(file("blip.wav").c_str(), soundDevice::MAX_VOLUME);
            effect.play();
            recording.waitFor(frameNow() + frames(TRACK_SECONDS));
            std::exit(EXIT_SUCCESS);
        },
        ::testing::ExitedWithCode(EXIT_SUCCESS), "^$");
}

// No driver at all: every call is harmless and nothing plays.
class MissingDriverTest : public SdlSoundTest {
  protected:
    void setEnvironment() override { setenv("SDL_AUDIODRIVER", "zorblax-no-such-driver", 1); }
};

TEST_F(MissingDriverTest, EverythingIsSilentAndHarmless) {
    writeWav(file("blip.wav"), steady(TRACK_SECONDS, LEVEL));
    testing::internal::CaptureStdout();
    // Opened here and not in the setup, so that the message of the failed start falls inside the
    // capture.
    EXPECT_FALSE(soundDevice::init(MIX_RATE_HZ, MIX_CHANNELS, soundDevice::INIT_GLOBAL_FOCUS));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.rfind("Playing without sound: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // Said once: the files are not named one by one.
    testing::internal::CaptureStdout();
    EXPECT_EQ(soundDevice::loadSample(soundDevice::ANY_SLOT, file("blip.wav").c_str(), ONCE),
              nullptr);
    EXPECT_EQ(soundDevice::openStream(file("blip.wav").c_str(), LOOPING), nullptr);
    Sound effect(file("blip.wav").c_str(), soundDevice::MAX_VOLUME);
    Music music(file("blip.wav").c_str(), soundDevice::MAX_VOLUME);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(soundDeviceInitTried);
    EXPECT_EQ(effect.sample, nullptr);
    EXPECT_EQ(music.stream, nullptr);
    effect.play();
    music.play();
    EXPECT_EQ(effect.channel, soundDevice::ANY_CHANNEL);
    EXPECT_EQ(music.channel, soundDevice::ANY_CHANNEL);
    soundDevice::setVolume(0, soundDevice::MAX_VOLUME);
    soundDevice::setVolume(soundDevice::ANY_CHANNEL, soundDevice::MAX_VOLUME);
    soundDevice::pauseStream();
    soundDevice::resumeStream();
    applySoundSettings();
    pauseMusic();
    resumeMusic();
    pauseMusic();
}

} // namespace
