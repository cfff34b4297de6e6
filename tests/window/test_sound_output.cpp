// What the real game sends to the sound card, recorded by SDL's disk audio
// driver (faster than real time) in the game's own folder: the music loops,
// missing sound files and a missing sound card leave the game running, silent
// and quiet on the console, and the game still quits cleanly while it mixes.
#include "tests/harness/game_process.h"
#include "tests/harness/x_session.h"
#include "tests/harness/xvfb_server.h"
#include "tests/support/disk_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr int START_TIMEOUT_MS = 30000;
constexpr int RECORD_TIMEOUT_MS = 240000;
constexpr int EXIT_TIMEOUT_MS = 30000;
constexpr int STAYS_UP_MS = 3000;
constexpr int RECORD_POLL_MS = 200;

constexpr int MIX_RATE_HZ = 44100;
// Milliseconds of real time per mixing buffer: about twenty times faster than playback.
constexpr const char* DISK_DELAY_MS = "1";
constexpr const char* RECORDING = "recording.raw";
constexpr int SILENCE_THRESHOLD = 64;
constexpr double EDGE_SECONDS = 0.5;        // allowance around the track's ends
constexpr double AFTER_MENU_SECONDS = 10.0; // mixed after the menu shows, for sounds to be heard
constexpr int MENU_LIT_PIXELS = 10000;
constexpr double LOUDNESS_TOLERANCE = 0.1;

const char* const SOUND_FILES[] = {"jazzy.mp3",     "lineRemoved.wav", "4_linesRemoved.wav",
                                   "boardDied.wav", "brickRotate.wav", "brickDie.wav",
                                   "brickFall.wav", "menu.wav",        "select.wav"};

int framesOf(double seconds) {
    return static_cast<int>(seconds * MIX_RATE_HZ);
}

// Playing time of an MPEG-1 Layer III file, counted from its frame headers.
double mp3Seconds(const std::string& bytes) {
    static const int KBITS_PER_SECOND[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                             112, 128, 160, 192, 224, 256, 320, 0};
    static const int SAMPLE_RATES[4] = {44100, 48000, 32000, 0};
    constexpr int SAMPLES_PER_FRAME = 1152;
    constexpr int ID3_HEADER_BYTES = 10;
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    std::size_t position = 0;
    if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() >= ID3_HEADER_BYTES) {
        position = ID3_HEADER_BYTES + ((byte(6) & 0x7F) << 21 | (byte(7) & 0x7F) << 14 |
                                       (byte(8) & 0x7F) << 7 | (byte(9) & 0x7F));
    }
    long frames = 0;
    int sampleRate = 0;
    while (position + 4 <= bytes.size() && byte(position) == 0xFF &&
           (byte(position + 1) & 0xFE) == 0xFA) {
        const int bitRate = KBITS_PER_SECOND[byte(position + 2) >> 4] * 1000;
        const int rate = SAMPLE_RATES[(byte(position + 2) >> 2) & 3];
        if (bitRate == 0 || rate == 0) {
            break;
        }
        position += SAMPLES_PER_FRAME / 8 * bitRate / rate + ((byte(position + 2) >> 1) & 1);
        sampleRate = rate;
        ++frames;
    }
    return sampleRate == 0 ? 0.0 : static_cast<double>(frames) * SAMPLES_PER_FRAME / sampleRate;
}

class Recording {
  public:
    explicit Recording(std::string path) : path(std::move(path)) {}

    int frameCount() const { return recordedFrames(path); }

    bool waitFor(int frames) const {
        return waitUntil([&] { return frameCount() >= frames; }, RECORD_TIMEOUT_MS, RECORD_POLL_MS);
    }

    // Left side of the frames from one up to another.
    std::vector<int> left(int from, int to) const { return recordedLeft(path, from, to); }

    int peak(int from, int to) const {
        int highest = 0;
        for (const int value : left(from, to)) {
            highest = std::max(highest, std::abs(value));
        }
        return highest;
    }

    double loudness(int from, int to) const {
        const std::vector<int> values = left(from, to);
        double sum = 0;
        for (const int value : values) {
            sum += static_cast<double>(value) * value;
        }
        return values.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(values.size()));
    }

    // First audible frame, or -1.
    int firstSound() const {
        const std::vector<int> values = left(0, frameCount());
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (std::abs(values[i]) > SILENCE_THRESHOLD) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

  private:
    std::string path;
};

// Every console line must be one a font prints when it opens its file, or,
// in this order, one starting with each of `said`: what the game plays without.
void expectFontHeaderLinesAnd(const std::string& output, const std::vector<std::string>& said) {
    std::vector<std::string> others;
    for (const std::string& line : consoleLines(output)) {
        if (!isFontHeaderLine(line)) {
            others.push_back(line);
        }
    }
    ASSERT_EQ(others.size(), said.size()) << output;
    for (std::size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(others[i].rfind(said[i], 0), 0u) << "unexpected console line: " << others[i];
    }
}

// The line start for each sound file the game plays without, in the order it
// loads them: the effects before start-up, the music in it.
std::vector<std::string> playingWithout(const std::vector<std::string>& files) {
    std::vector<std::string> lines;
    for (const std::string& file : files) {
        lines.push_back("Playing without " + file + ": ");
    }
    return lines;
}

class SoundOutputTest : public ::testing::Test {
  protected:
    // Records the game's output into the file RECORDING of its folder.
    static GameProcess::Environment diskDriver(const GameFolder& gameFolder) {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", gameFolder.file(RECORDING)},
                {"SDL_DISKAUDIODELAY", DISK_DELAY_MS}};
    }

    // Start-up, the music's start included, is over once the menu is drawn.
    void waitForMenu(GameProcess& game, XSession& x) {
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<WindowInfo> window = x.findWindow("Zorblax");
                return window &&
                       x.grabScreen().litPixels(window->x, window->y, window->x + window->width,
                                                window->y + window->height) > MENU_LIT_PIXELS;
            },
            START_TIMEOUT_MS))
            << "no menu; stdout: " << game.standardOutput() << " stderr: " << game.standardError();
    }

    // Asks for the window to close, as a window manager does; the game leaves
    // through exit(), like quitting from the menu, whatever screen it shows.
    void closeWindow(GameProcess& game, XSession& x, const std::vector<std::string>& said = {}) {
        ASSERT_TRUE(game.running());
        const std::optional<WindowInfo> window = x.findWindow("Zorblax");
        ASSERT_TRUE(window.has_value());
        Display* display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window->id;
        request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window->id, False, NoEventMask, &request);
        XCloseDisplay(display);

        ASSERT_TRUE(game.waitForExit(EXIT_TIMEOUT_MS)) << "the game did not quit";
        EXPECT_TRUE(game.result().exited) << "signal " << game.result().signal;
        EXPECT_EQ(game.result().status, 0);
        expectFontHeaderLinesAnd(game.standardOutput(), said);
        EXPECT_EQ(game.standardError(), "");
    }

    XvfbServer server{SCREEN_WIDTH, SCREEN_HEIGHT};
    GameFolder folder;
    Recording recording{folder.file(RECORDING)};
};

TEST_F(SoundOutputTest, MusicIsHeardAndStartsAgainAfterItsEnd) {
    ASSERT_TRUE(server.running());
    ASSERT_TRUE(folder.exists("jazzy.mp3"));
    const double trackSeconds = mp3Seconds(folder.readBytes("jazzy.mp3"));
    ASSERT_GT(trackSeconds, 4 * EDGE_SECONDS) << "jazzy.mp3 is not an MPEG-1 Layer III track";
    // Without the effects, whatever is heard is the music.
    std::vector<std::string> said;
    for (const char* name : SOUND_FILES) {
        if (std::string(name) != "jazzy.mp3") {
            folder.remove(name);
            said.push_back(std::string("Playing without ") + name + ": No such file or directory");
        }
    }

    GameProcess game(server.display(), folder, {}, diskDriver(folder));
    XSession x(server.display());
    waitForMenu(game, x);
    int start = -1;
    ASSERT_TRUE(waitUntil(
        [&] {
            start = recording.firstSound();
            return start >= 0 || !game.running();
        },
        RECORD_TIMEOUT_MS, RECORD_POLL_MS));
    ASSERT_GE(start, 0) << "the music was never heard";
    const int track = framesOf(trackSeconds);
    const int edge = framesOf(EDGE_SECONDS);
    ASSERT_TRUE(recording.waitFor(start + 2 * track + edge));

    const double firstPass = recording.loudness(start + edge, start + track - edge);
    const double secondPass = recording.loudness(start + track + edge, start + 2 * track - edge);
    EXPECT_GT(recording.peak(start + track + edge, start + 2 * track - edge), SILENCE_THRESHOLD)
        << "silence after the track's end";
    EXPECT_NEAR(secondPass / firstPass, 1.0, LOUDNESS_TOLERANCE);

    closeWindow(game, x, said);
}

TEST_F(SoundOutputTest, MissingOrBrokenSoundFilesAreNamedAndLeaveTheGameRunningInSilence) {
    struct Case {
        const char* what;
        bool keepBrokenCopy;
    };
    for (const Case& c : {Case{"missing files", false}, Case{"files that hold no sound", true}}) {
        SCOPED_TRACE(c.what);
        GameFolder caseFolder;
        const std::vector<std::string> loadOrder = {
            "lineRemoved.wav", "4_linesRemoved.wav", "boardDied.wav",
            "brickRotate.wav", "brickDie.wav",       "brickFall.wav",
            "menu.wav",        "select.wav",         "jazzy.mp3"};
        for (const char* name : SOUND_FILES) {
            caseFolder.remove(name);
            if (c.keepBrokenCopy) {
                caseFolder.writeBytes(name, "this is not a sound file\n");
            }
        }
        const Recording caseRecording(caseFolder.file(RECORDING));
        GameProcess game(server.display(), caseFolder, {}, diskDriver(caseFolder));
        XSession x(server.display());
        waitForMenu(game, x);
        const int menuAt = caseRecording.frameCount();
        ASSERT_TRUE(caseRecording.waitFor(menuAt + framesOf(AFTER_MENU_SECONDS)));
        EXPECT_EQ(caseRecording.peak(0, caseRecording.frameCount()), 0);
        closeWindow(game, x, playingWithout(loadOrder));
    }
}

TEST_F(SoundOutputTest, WithoutASoundCardTheGameSaysSoOnceRunsAndQuits) {
    struct Case {
        const char* what;
        GameProcess::Environment environment;
    };
    const Case cases[] = {
        {"unknown driver", {{"SDL_AUDIODRIVER", "zorblax-no-such-driver"}}},
        {"ALSA without the device",
         {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "zorblax_no_such_pcm"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameProcess game(server.display(), folder, {}, c.environment);
        XSession x(server.display());
        waitForMenu(game, x);
        EXPECT_FALSE(waitUntil([&] { return !game.running(); }, STAYS_UP_MS));
        closeWindow(game, x, {"Playing without sound: "});
    }
}

TEST_F(SoundOutputTest, SoundStartsBeforeMainAndExitStaysClean) {
    GameProcess game(server.display(), folder, {"--help"}, diskDriver(folder));
    ASSERT_TRUE(game.waitForExit(EXIT_TIMEOUT_MS)) << "the game hung on its way out";
    EXPECT_TRUE(game.result().exited) << "signal " << game.result().signal;
    EXPECT_EQ(game.result().status, 0);
    EXPECT_EQ(game.standardError(), "");
    // The global effects opened the device before the command line was read.
    EXPECT_TRUE(folder.exists(RECORDING));
}

} // namespace
