// Sample buffers and the mixing operations done on them.
#pragma once

#include <cstddef>
#include <vector>

namespace sg {

using Mono = std::vector<double>;

struct StereoBuffer {
    Mono left;
    Mono right;

    explicit StereoBuffer(size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
    size_t frames() const { return left.size(); }
    void resize(size_t frames);

    // Adds a mono signal at a frame offset with constant-power panning (-1 left, +1 right);
    // anything past the end is dropped.
    void mix(const Mono& source, size_t offset, double gain, double pan);
    // Same, with the pan position given per sample (for auto-panning effects).
    void mixPanned(const Mono& source, size_t offset, double gain, const Mono& pan);
    void mix(const StereoBuffer& source, size_t offset, double gain);
    void scale(double gain);

    double peak() const;
    double rms() const;
};

// Adds a mono signal into another at an offset, growing nothing.
void addInto(Mono& target, const Mono& source, size_t offset, double gain);

// Raised-cosine fades so the buffer starts and ends at exactly zero.
void fadeIn(StereoBuffer& buffer, size_t frames);
void fadeOut(StereoBuffer& buffer, size_t frames);
void fadeIn(Mono& buffer, size_t frames);
void fadeOut(Mono& buffer, size_t frames);

// Wraps everything after loopFrames back onto the start and truncates, so that tails ringing
// past the end of a loop are heard at its beginning as they would be when it repeats.
void foldLoop(StereoBuffer& buffer, size_t loopFrames);

// Scales so the largest sample magnitude equals the given level in dBFS.
void normalizePeak(StereoBuffer& buffer, double peakDb);

// Passes both channels through a DC blocker.
void removeDc(StereoBuffer& buffer);

} // namespace sg
