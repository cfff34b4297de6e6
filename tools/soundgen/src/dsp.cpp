/*
 * Supplies unit conversions, a random generator, envelopes and filters, all tied to the fixed
 * SAMPLE_RATE. Envelopes and filters work one sample per call and carry their state between calls,
 * so each signal needs its own object and its samples must arrive in order. Coefficients are
 * worked out at construction, except in SweepFilter, which takes a cutoff with every sample.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

constexpr double DB_PER_DECADE = 20.0;
constexpr double DC_BLOCK_HZ = 15.0;
// Full-range double from the top 53 bits of a 64-bit draw.
constexpr int MANTISSA_BITS = 53;
// The low 11 bits are shifted away, leaving an integer that a double holds exactly.
constexpr int UNUSED_BITS = 64 - MANTISSA_BITS;

} // namespace

// Rounds to the nearest sample, and negative times become 0 rather than wrapping in the unsigned
// result.
size_t secondsToSamples(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<size_t>(std::llround(seconds * SAMPLE_RATE));
}

double timeOf(size_t index) {
    return static_cast<double>(index) / SAMPLE_RATE;
}

double dbToGain(double db) {
    return std::pow(10.0, db / DB_PER_DECADE);
}

double gainToDb(double gain) {
    return DB_PER_DECADE * std::log10(gain);
}

// A state of zero would stay zero through every shift and xor, so seed 0 gives the same sequence
// as seed 1.
Rng::Rng(uint64_t seed) : state(seed ? seed : 1) {}

uint64_t Rng::next() {
    // xorshift64* keeps good statistics in a single word of state.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

double Rng::uniform() {
    return static_cast<double>(next() >> UNUSED_BITS) / static_cast<double>(1ULL << MANTISSA_BITS);
}

double Rng::bipolar() {
    return 2.0 * uniform() - 1.0;
}

double Rng::range(double low, double high) {
    return low + (high - low) * uniform();
}

// The decay runs from t = 0, through the attack as well, so the peak stays below 1: an attack of
// 0.01 s with a decay of 0.1 s peaks near 0.905. With a zero attack the division is never reached
// for t >= 0.
double strike(double t, double attackSeconds, double decaySeconds) {
    double rise = t < attackSeconds ? t / attackSeconds : 1.0;
    return rise * std::exp(-t / decaySeconds);
}

// Each stage is at least one sample long, which avoids dividing by zero; a zero attack reaches
// full level on the first call.
Adsr::Adsr(double attackSeconds, double decaySeconds, double sustain, double releaseSeconds)
    : attackStep(1.0 / std::max(1.0, attackSeconds * SAMPLE_RATE)),
      decayCoefficient(1.0 - std::exp(-1.0 / std::max(1.0, decaySeconds * SAMPLE_RATE))),
      sustainLevel(sustain), releaseSamples(std::max(1.0, releaseSeconds * SAMPLE_RATE)) {}

void Adsr::noteOff() {
    // A repeated call must not recompute the step from the already lowered level, which would
    // stretch the release.
    if (stage == Stage::DONE || stage == Stage::RELEASE) {
        return;
    }
    // The release always takes the same time from wherever the level is, so it ends at zero.
    stage = Stage::RELEASE;
    releaseStep = level / releaseSamples;
}

double Adsr::next() {
    switch (stage) {
    case Stage::ATTACK:
        level += attackStep;
        if (level >= 1.0) {
            level = 1.0;
            stage = Stage::DECAY;
        }
        break;
    case Stage::DECAY:
        // Closes a fixed share of the remaining gap per sample, and the envelope stays in this
        // stage until noteOff.
        level += (sustainLevel - level) * decayCoefficient;
        break;
    case Stage::RELEASE:
        level -= releaseStep;
        if (level <= 0.0) {
            level = 0.0;
            stage = Stage::DONE;
        }
        break;
    case Stage::DONE:
        level = 0.0;
        break;
    }
    return level;
}

OnePoleLowpass::OnePoleLowpass(double cutoffHz)
    : coefficient(1.0 - std::exp(-TWO_PI * cutoffHz / SAMPLE_RATE)) {}

double OnePoleLowpass::process(double input) {
    // Moves the state part of the way to the input, so a constant input is eventually passed at
    // full level.
    state += coefficient * (input - state);
    return state;
}

DcBlocker::DcBlocker() : pole(std::exp(-TWO_PI * DC_BLOCK_HZ / SAMPLE_RATE)) {}

double DcBlocker::process(double input) {
    // The difference cancels a constant input, while the pole, about 0.998, lets the remaining
    // output die away slowly.
    double output = input - previousInput + pole * previousOutput;
    previousInput = input;
    previousOutput = output;
    return output;
}

// Dividing by a0 here lets process leave it out, so each design must divide its own feed-forward
// terms too. q must not be zero.
Biquad::Design Biquad::design(double hz, double q) {
    Design d;
    double w = TWO_PI * hz / SAMPLE_RATE;
    d.alpha = std::sin(w) / (2.0 * q);
    d.cosw = std::cos(w);
    d.a0 = 1.0 + d.alpha;
    // The feedback side is the same for every design; only the feed-forward side differs.
    d.a1 = -2.0 * d.cosw / d.a0;
    d.a2 = (1.0 - d.alpha) / d.a0;
    return d;
}

Biquad::Biquad(double b0_, double b1_, double b2_, double a1_, double a2_)
    : b0(b0_), b1(b1_), b2(b2_), a1(a1_), a2(a2_) {}

Biquad Biquad::lowpass(double cutoffHz, double q) {
    Design d = design(cutoffHz, q);
    return Biquad((1.0 - d.cosw) / 2.0 / d.a0, (1.0 - d.cosw) / d.a0, (1.0 - d.cosw) / 2.0 / d.a0,
                  d.a1, d.a2);
}

Biquad Biquad::highpass(double cutoffHz, double q) {
    Design d = design(cutoffHz, q);
    // The three feed-forward terms add up to zero, so a constant input is removed; those of
    // lowpass give it a gain of one.
    return Biquad((1.0 + d.cosw) / 2.0 / d.a0, -(1.0 + d.cosw) / d.a0, (1.0 + d.cosw) / 2.0 / d.a0,
                  d.a1, d.a2);
}

Biquad Biquad::bandpass(double centreHz, double q) {
    // Constant 0 dB peak gain, so q changes only the width.
    Design d = design(centreHz, q);
    return Biquad(d.alpha / d.a0, 0.0, -d.alpha / d.a0, d.a1, d.a2);
}

double Biquad::process(double input) {
    double output = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values are shifted first, before the newer ones are overwritten.
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = output;
    return output;
}

SweepFilter::SweepFilter(double q) : damping(1.0 / q) {}

SweepFilter::Outputs SweepFilter::process(double input, double cutoffHz) {
    // Trapezoidal-integrator form: the pre-warped gain keeps it stable up to Nyquist.
    double g = std::tan(PI * cutoffHz / SAMPLE_RATE);
    // Solves for the highpass output directly, because it depends on band and low values of the
    // same sample.
    double h = 1.0 / (1.0 + g * (g + damping));
    double high = (input - (damping + g) * state1 - state2) * h;
    double band = g * high + state1;
    // band has to be computed from the old state1 before this update, and low likewise from the
    // old state2.
    state1 = g * high + band;
    double low = g * band + state2;
    state2 = g * band + low;
    return {low, band, high};
}

} // namespace sg
