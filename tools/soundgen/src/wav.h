// 16-bit PCM WAV files.
#pragma once

#include "buffer.h"

#include <string>

namespace sg {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    // Mono files are read into both channels.
    StereoBuffer audio;
};

// Writes stereo 16-bit PCM; samples are clamped to [-1, 1] and rounded. Throws on I/O errors.
void writeWav(const std::string& path, const StereoBuffer& audio, int sampleRate);

// Reads 16-bit PCM with one or two channels, skipping unknown chunks. Throws on anything else.
WavData readWav(const std::string& path);

} // namespace sg
