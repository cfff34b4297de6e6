/*
 * Measures a finished stereo buffer and formats levels as text. analyse takes whole-file figures
 * from the buffer itself and uses the helpers here for the ends, the channel means and the loop
 * joint. Levels stay linear until formatDb converts them.
 */
#include "analysis.h"

#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sg {

namespace {

// Covers the half-open range from `from` up to but not including `to`; an empty range gives 0.
double windowPeak(const StereoBuffer& audio, size_t from, size_t to) {
    double peak = 0.0;
    for (size_t i = from; i < to; ++i) {
        peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    }
    return peak;
}

double mean(const Mono& samples) {
    double sum = 0.0;
    for (double sample : samples) {
        sum += sample;
    }
    return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

double step(const StereoBuffer& audio, size_t from, size_t to) {
    return std::max(std::fabs(audio.left[to] - audio.left[from]),
                    std::fabs(audio.right[to] - audio.right[from]));
}

} // namespace

AudioStats analyse(const StereoBuffer& audio, int sampleRate) {
    AudioStats stats;
    size_t frames = audio.frames();
    // Nothing can be measured here, so every figure keeps its default of zero.
    if (frames == 0 || sampleRate <= 0) {
        return stats;
    }
    stats.seconds = static_cast<double>(frames) / sampleRate;
    stats.peak = audio.peak();
    stats.rms = audio.rms();
    stats.dcOffset = std::max(std::fabs(mean(audio.left)), std::fabs(mean(audio.right)));
    stats.firstSample = windowPeak(audio, 0, 1);
    stats.lastSample = windowPeak(audio, frames - 1, frames);
    // At 44100 Hz this is 441 frames. The limit keeps frames - edge from wrapping below zero for
    // shorter files.
    size_t edge = std::min(frames, static_cast<size_t>(EDGE_WINDOW_SECONDS * sampleRate));
    stats.headPeak = windowPeak(audio, 0, edge);
    stats.tailPeak = windowPeak(audio, frames - edge, frames);
    stats.loopJump = step(audio, frames - 1, 0);
    return stats;
}

std::string formatDb(double linear) {
    // Zero has no finite logarithm; 0.5, for comparison, prints as "-6.0".
    if (linear <= 0.0) {
        return "-inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", gainToDb(linear));
    return text;
}

} // namespace sg
