// soundgen: synthesises the game's music loop and sound effects, and checks the results.
#include "analysis.h"
#include "dsp.h"
#include "effects.h"
#include "score.h"
#include "song.h"
#include "wav.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The tune's sixteen bars of four beats at 105 BPM last 64 * 60 / 105 = 36.6 s, so this bound
// leaves room for small length changes but catches a truncated file.
constexpr double MIN_MUSIC_SECONDS = 30.0;
// Highest peak accepted in any file: comfortably below full scale, so nothing clips.
constexpr double MAX_PEAK = 0.95;
constexpr double MAX_DC = 0.002;
// An effect starts and ends on (practically) zero.
constexpr double EFFECT_EDGE_LIMIT = 0.001;
// The decoded music may carry a little codec noise at its ends, but nothing like a click.
constexpr double MUSIC_EDGE_LIMIT = 0.01;
// Only a label for the table; the path of the music always comes from the command line.
const char* const MUSIC_NAME = "jazzy";

// Goes to stderr, so stdout carries nothing but the table and the verdicts.
void usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  soundgen generate DATA_DIR MUSIC_WAV   effects into DATA_DIR, music as PCM\n"
                 "  soundgen analyse FILE.wav...           duration, peak, RMS, DC, edges\n"
                 "  soundgen verify DATA_DIR DECODED_MUSIC_WAV\n");
}

// The column widths match the row format in printStats; change both together or the table falls
// out of line.
void printHeader() {
    std::printf("%-22s %7s %8s %8s %9s %9s %9s %9s\n", "file", "seconds", "peak dB", "rms dB", "dc",
                "head dB", "tail dB", "joint dB");
}

// Reads and measures one file, prints its row and hands the same figures back, so verify judges
// exactly what the table shows.
sg::AudioStats printStats(const std::string& label, const std::string& path) {
    sg::WavData wav = sg::readWav(path);
    sg::AudioStats stats = sg::analyse(wav.audio, wav.sampleRate);
    std::printf("%-22s %7.3f %8s %8s %9.5f %9s %9s %9s\n", label.c_str(), stats.seconds,
                sg::formatDb(stats.peak).c_str(), sg::formatDb(stats.rms).c_str(), stats.dcOffset,
                sg::formatDb(stats.headPeak).c_str(), sg::formatDb(stats.tailPeak).c_str(),
                sg::formatDb(stats.loopJump).c_str());
    // Checked after printing, so the row of the offending file is still visible. The exception
    // reaches main and ends the run, leaving later files unmeasured.
    if (wav.sampleRate != sg::SAMPLE_RATE) {
        throw std::runtime_error(path + " is not at 44.1 kHz");
    }
    return stats;
}

// Renders from the built-in effect list and tune without judging the result; that is left to a
// separate verify run, which can then measure the music after encoding and decoding.
int generate(const std::string& dataDir, const std::string& musicWav) {
    for (const sg::SoundEffect& effect : sg::soundEffects()) {
        sg::writeWav(dataDir + "/" + effect.fileName, sg::renderEffect(effect), sg::SAMPLE_RATE);
    }
    sg::writeWav(musicWav, sg::renderSong(sg::backgroundTune()), sg::SAMPLE_RATE);
    return 0;
}

// Reports only: no limits are applied, so loud or offset files still give exit code 0.
int analyse(const std::vector<std::string>& paths) {
    printHeader();
    for (const std::string& path : paths) {
        // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole path
        // becomes the label; "out/a.wav" gives "a.wav".
        printStats(path.substr(path.find_last_of('/') + 1), path);
    }
    return 0;
}

// Counts failures instead of stopping at the first, so one run lists every limit that was missed.
class Verdict {
  public:
    void expect(bool condition, const std::string& what) {
        if (!condition) {
            std::printf("FAIL: %s\n", what.c_str());
            failures++;
        }
    }
    bool passed() const { return failures == 0; }

  private:
    int failures = 0;
};

// Applies one set of limits to the effects and a looser edge limit to the music, then turns the
// verdict into the process exit code.
int verify(const std::string& dataDir, const std::string& decodedMusic) {
    Verdict verdict;
    printHeader();
    for (const sg::SoundEffect& effect : sg::soundEffects()) {
        sg::AudioStats stats = printStats(effect.fileName, dataDir + "/" + effect.fileName);
        const std::string& name = effect.fileName;
        verdict.expect(stats.seconds >= effect.minSeconds && stats.seconds <= effect.maxSeconds,
                       name + " length out of range");
        verdict.expect(stats.peak <= MAX_PEAK, name + " peaks too high");
        verdict.expect(stats.dcOffset <= MAX_DC, name + " has a DC offset");
        verdict.expect(stats.firstSample <= EFFECT_EDGE_LIMIT, name + " starts with a click");
        verdict.expect(stats.lastSample <= EFFECT_EDGE_LIMIT, name + " ends with a click");
    }
    sg::AudioStats music = printStats(std::string(MUSIC_NAME) + " (decoded)", decodedMusic);
    verdict.expect(music.seconds >= MIN_MUSIC_SECONDS, "music is shorter than 30 s");
    verdict.expect(music.peak <= MAX_PEAK, "music peaks too high");
    verdict.expect(music.dcOffset <= MAX_DC, "music has a DC offset");
    verdict.expect(music.firstSample <= MUSIC_EDGE_LIMIT, "music starts with a click");
    verdict.expect(music.lastSample <= MUSIC_EDGE_LIMIT, "music ends with a click");
    // Only the music is tested at the joint, because it is the sound that repeats.
    verdict.expect(music.loopJump <= MUSIC_EDGE_LIMIT, "music jumps where it loops");
    std::printf("%s\n", verdict.passed() ? "all sound files pass" : "some sound files FAIL");
    return verdict.passed() ? 0 : 1;
}

} // namespace

// Exit codes: 0 for success, 1 for a failed verification or an exception, 2 for a command line
// that matches no command.
int main(int argc, char** argv) {
    // Drops the program name, so args[0] is the command and the sizes tested below include it.
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "generate") {
            return generate(args[1], args[2]);
        }
        if (args.size() >= 2 && args[0] == "analyse") {
            return analyse({args.begin() + 1, args.end()});
        }
        if (args.size() == 3 && args[0] == "verify") {
            return verify(args[1], args[2]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundgen: %s\n", error.what());
        return 1;
    }
    usage();
    return 2;
}
