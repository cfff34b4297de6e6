/*
 * Holds the sample arithmetic for mono and stereo buffers: mixing at an offset, levels, fades,
 * loop folding and DC removal. Mixing adds to what is already there and stops at the end of the
 * target, so a buffer must be sized before signals go in. The frame count is taken from the left
 * channel, so both channels must keep the same length.
 */
#include "buffer.h"

#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

// The pan position becomes an angle from 0 to a quarter turn, so the squared gains add up to 1.
// The centre gives about 0.707 to each side.
void panGains(double pan, double& leftGain, double& rightGain) {
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * PI / 4.0;
    leftGain = std::cos(angle);
    rightGain = std::sin(angle);
}

// Rises from 0 at index 0 through 0.5 halfway, and would reach 1 only at index == frames.
double raisedCosine(size_t index, size_t frames) {
    return 0.5 - 0.5 * std::cos(PI * static_cast<double>(index) / static_cast<double>(frames));
}

} // namespace

void StereoBuffer::resize(size_t frames) {
    left.resize(frames, 0.0);
    right.resize(frames, 0.0);
}

void StereoBuffer::mix(const Mono& source, size_t offset, double gain, double pan) {
    double leftGain = 0.0;
    double rightGain = 0.0;
    panGains(pan, leftGain, rightGain);
    // Testing the offset first keeps the unsigned subtraction from wrapping. A 30-sample source at
    // offset 90 of 100 frames adds 10 samples.
    size_t count = offset >= frames() ? 0 : std::min(source.size(), frames() - offset);
    for (size_t i = 0; i < count; ++i) {
        left[offset + i] += source[i] * gain * leftGain;
        right[offset + i] += source[i] * gain * rightGain;
    }
}

void StereoBuffer::mixPanned(const Mono& source, size_t offset, double gain, const Mono& pan) {
    size_t count = offset >= frames() ? 0 : std::min(source.size(), frames() - offset);
    // A pan curve shorter than the source ends the mix early.
    count = std::min(count, pan.size());
    for (size_t i = 0; i < count; ++i) {
        double leftGain = 0.0;
        double rightGain = 0.0;
        panGains(pan[i], leftGain, rightGain);
        left[offset + i] += source[i] * gain * leftGain;
        right[offset + i] += source[i] * gain * rightGain;
    }
}

void StereoBuffer::mix(const StereoBuffer& source, size_t offset, double gain) {
    addInto(left, source.left, offset, gain);
    addInto(right, source.right, offset, gain);
}

void StereoBuffer::scale(double gain) {
    for (size_t i = 0; i < frames(); ++i) {
        left[i] *= gain;
        right[i] *= gain;
    }
}

double StereoBuffer::peak() const {
    double result = 0.0;
    for (size_t i = 0; i < frames(); ++i) {
        result = std::max({result, std::fabs(left[i]), std::fabs(right[i])});
    }
    return result;
}

double StereoBuffer::rms() const {
    if (frames() == 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < frames(); ++i) {
        sum += left[i] * left[i] + right[i] * right[i];
    }
    // The mean is taken over the samples of both channels, hence twice the frame count.
    return std::sqrt(sum / (2.0 * static_cast<double>(frames())));
}

void addInto(Mono& target, const Mono& source, size_t offset, double gain) {
    size_t count = offset >= target.size() ? 0 : std::min(source.size(), target.size() - offset);
    for (size_t i = 0; i < count; ++i) {
        target[offset + i] += source[i] * gain;
    }
}

void fadeIn(Mono& buffer, size_t frames) {
    // A fade longer than the buffer is shortened to fit, so its whole curve is still used.
    frames = std::min(frames, buffer.size());
    for (size_t i = 0; i < frames; ++i) {
        buffer[i] *= raisedCosine(i, frames);
    }
}

void fadeOut(Mono& buffer, size_t frames) {
    frames = std::min(frames, buffer.size());
    size_t start = buffer.size() - frames;
    // The last sample gets weight zero: index counts down to 0 at the end.
    for (size_t i = 0; i < frames; ++i) {
        // With four frames the weights are about 0.85, 0.5, 0.15 and 0.
        buffer[start + i] *= raisedCosine(frames - 1 - i, frames);
    }
}

void fadeIn(StereoBuffer& buffer, size_t frames) {
    fadeIn(buffer.left, frames);
    fadeIn(buffer.right, frames);
}

void fadeOut(StereoBuffer& buffer, size_t frames) {
    fadeOut(buffer.left, frames);
    fadeOut(buffer.right, frames);
}

// loopFrames must be above zero, since it is the divisor. With a loop of 100, frame 230 is added
// to frame 30. A buffer shorter than the loop is padded with silence instead.
void foldLoop(StereoBuffer& buffer, size_t loopFrames) {
    for (size_t i = loopFrames; i < buffer.frames(); ++i) {
        buffer.left[i % loopFrames] += buffer.left[i];
        buffer.right[i % loopFrames] += buffer.right[i];
    }
    buffer.left.resize(loopFrames);
    buffer.right.resize(loopFrames);
}

void normalizePeak(StereoBuffer& buffer, double peakDb) {
    double current = buffer.peak();
    // Silence is left as it is, since no gain could raise it and the division would be by zero.
    if (current > 0.0) {
        buffer.scale(dbToGain(peakDb) / current);
    }
}

void removeDc(StereoBuffer& buffer) {
    // Each channel needs its own blocker because the filter remembers its previous input and
    // output.
    DcBlocker leftBlocker;
    DcBlocker rightBlocker;
    for (size_t i = 0; i < buffer.frames(); ++i) {
        buffer.left[i] = leftBlocker.process(buffer.left[i]);
        buffer.right[i] = rightBlocker.process(buffer.right[i]);
    }
}

} // namespace sg
