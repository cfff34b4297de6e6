// Measurements used to check the generated files.
#pragma once

#include "buffer.h"

#include <string>

namespace sg {

// How much of each end is checked for clicks.
constexpr double EDGE_WINDOW_SECONDS = 0.01;

struct AudioStats {
    double seconds = 0.0;
    double peak = 0.0; // linear, full scale 1
    double rms = 0.0;
    double dcOffset = 0.0;    // largest per-channel mean
    double firstSample = 0.0; // largest magnitude over both channels
    double lastSample = 0.0;
    double headPeak = 0.0; // over the first EDGE_WINDOW_SECONDS
    double tailPeak = 0.0; // over the last EDGE_WINDOW_SECONDS
    // Largest sample-to-sample step across the joint when the file loops onto itself.
    double loopJump = 0.0;
};

AudioStats analyse(const StereoBuffer& audio, int sampleRate);

// "-3.0" style dBFS text, or "-inf" for silence.
std::string formatDb(double linear);

} // namespace sg
