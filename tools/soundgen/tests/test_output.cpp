// Tests of the finished sounds as the game receives them: the music loop and the effects.
#include "analysis.h"
#include "check.h"
#include "dsp.h"
#include "effects.h"
#include "score.h"
#include "song.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace sg;

namespace {

// Rendered on the first call and kept, so the tests share one copy. The reference stays valid
// until the program exits.
const StereoBuffer& renderedSong() {
    static const StereoBuffer SONG = renderSong(backgroundTune());
    return SONG;
}

// Averages over both channels, hence the factor of 2. The range is half-open and must hold at
// least one frame, since its length is the divisor.
double windowRms(const StereoBuffer& audio, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    }
    return std::sqrt(sum / (2.0 * static_cast<double>(to - from)));
}

// Compares every sample exactly, with no tolerance, as repeatability here means the same values
// and not merely close ones.
bool identical(const StereoBuffer& a, const StereoBuffer& b) {
    return a.left == b.left && a.right == b.right;
}

} // namespace

TEST(songIsOneSeamlessLoopAtASensibleLevel) {
    const StereoBuffer& song = renderedSong();
    AudioStats stats = analyse(song, SAMPLE_RATE);
    EXPECT(song.frames() == loopFrames(backgroundTune()), "exactly one pass of the tune");
    EXPECT(stats.seconds >= 30.0, "at least 30 seconds");
    EXPECT(std::fabs(gainToDb(stats.peak) - SONG_PEAK_DB) < 0.01, "peak at -3 dBFS");
    EXPECT(gainToDb(stats.rms) > -24.0 && gainToDb(stats.rms) < -12.0, "average level sensible");
    EXPECT(stats.dcOffset < 1e-3, "no DC offset");
    EXPECT(stats.firstSample == 0.0 && stats.lastSample == 0.0, "starts and ends on zero");
    // The last bar is arranged to clear out before the top, so its end is well below the
    // average level: nothing loud is cut off by the joint.
    size_t fade = secondsToSamples(SONG_EDGE_FADE_SECONDS);
    size_t frames = song.frames();
    // The last 0.1 s before the closing fade. Leaving the fade out matters, because it would lower
    // the level by itself and let a loud ending pass. The limit of 6 dB below average is about
    // half the amplitude.
    double tail = windowRms(song, frames - fade - secondsToSamples(0.1), frames - fade);
    EXPECT(gainToDb(tail) < gainToDb(stats.rms) - 6.0, "the end of the loop is quiet");
    // Either side of the joint (before the first downbeat, after the fades) the same cymbal and
    // room tails are heard at the same level, so the repeat is continuous.
    size_t window = secondsToSamples(0.003);
    // The two 3 ms windows lie just outside the fades at the end and the start of the loop, so
    // they compare the music itself and not the fade curves.
    double before = windowRms(song, frames - fade - window, frames - fade);
    double after = windowRms(song, fade, fade + window);
    char detail[64];
    std::snprintf(detail, sizeof detail, " (%.1f dB then %.1f dB)", gainToDb(before),
                  gainToDb(after));
    EXPECT(before > 0.0 && after > 0.0, "the joint is not dead air");
    // The level of a ratio in dB equals the difference of the two levels, so this allows a factor
    // of about 1.41 either way.
    EXPECT(std::fabs(gainToDb(before / after)) < 3.0,
           "levels either side of the joint match" + std::string(detail));
}

TEST(songRendersIdenticallyEveryTime) {
    // Compares a fresh render with the kept one, so state left over from the first render would
    // show up as a difference.
    EXPECT(identical(renderSong(backgroundTune()), renderedSong()), "same samples");
}

TEST(effectsMeetTheirLengthLevelAndEdgeRules) {
    for (const SoundEffect& effect : soundEffects()) {
        StereoBuffer sound = renderEffect(effect);
        AudioStats stats = analyse(sound, SAMPLE_RATE);
        const std::string& name = effect.fileName;
        char detail[96];
        std::snprintf(detail, sizeof detail, " (%.3f s, peak %.2f dB)", stats.seconds,
                      gainToDb(stats.peak));
        EXPECT(stats.seconds >= effect.minSeconds && stats.seconds <= effect.maxSeconds,
               name + " length" + detail);
        EXPECT(std::fabs(gainToDb(stats.peak) - effect.peakDb) < 0.01, name + " peak" + detail);
        // A ceiling separate from the effect's own target: an effect given a peak too near full
        // scale fails here even though it meets that target.
        EXPECT(stats.peak < 0.95, name + " cannot clip");
        EXPECT(stats.dcOffset < 1e-3, name + " has no DC offset");
        EXPECT(stats.firstSample == 0.0 && stats.lastSample == 0.0, name + " has silent ends");
        EXPECT(identical(sound, renderEffect(effect)), name + " is deterministic");
    }
}

TEST(gameOverSoundFalls) {
    // Strongest autocorrelation lag between 50 Hz and 2 kHz, on the mono mix of a window.
    auto pitchAt = [](const StereoBuffer& sound, double fromSeconds, double toSeconds) {
        size_t from = secondsToSamples(fromSeconds), to = secondsToSamples(toSeconds);
        size_t bestLag = 0;
        double best = 0.0;
        // The shortest lag stands for 2 kHz and the longest for 50 Hz. The sums read up to 20 ms
        // beyond the window, so the sound must last that much longer than toSeconds.
        for (size_t lag = SAMPLE_RATE / 2000; lag <= SAMPLE_RATE / 50; ++lag) {
            double sum = 0.0;
            for (size_t i = from; i < to; ++i) {
                sum +=
                    (sound.left[i] + sound.right[i]) * (sound.left[i + lag] + sound.right[i + lag]);
            }
            // Strictly greater, so of equal sums the shortest lag, the higher pitch, is kept. If
            // no sum is positive, bestLag stays 0 and the result is 0 Hz instead of a division by
            // zero.
            if (sum > best) {
                best = sum;
                bestLag = lag;
            }
        }
        return bestLag ? static_cast<double>(SAMPLE_RATE) / static_cast<double>(bestLag) : 0.0;
    };
    const std::vector<SoundEffect>& effects = soundEffects();
    auto found = std::find_if(effects.begin(), effects.end(), [](const SoundEffect& effect) {
        return effect.fileName == "boardDied.wav";
    });
    EXPECT(found != effects.end(), "boardDied.wav is among the effects");
    // EXPECT only records a failure, so the test has to leave here before the end iterator is
    // dereferenced.
    if (found == effects.end()) {
        return;
    }
    StereoBuffer sound = renderEffect(*found);
    double start = pitchAt(sound, 0.05, 0.2);
    // The windows sit near the start and late in the sound, so their pitches show the overall fall
    // rather than its path.
    double end = pitchAt(sound, 1.4, 1.6);
    char detail[64];
    std::snprintf(detail, sizeof detail, " (%.1f Hz then %.1f Hz)", start, end);
    // A fourth is five semitones, a ratio of about 1.335: an ending at 150 Hz needs a start above
    // about 200 Hz. Requiring end above zero rejects a late window in which no pitch was found.
    EXPECT(end > 0.0 && start > end * std::pow(2.0, 5.0 / 12.0),
           "falls a fourth or more" + std::string(detail));
}
