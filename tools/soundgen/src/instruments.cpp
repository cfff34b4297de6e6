/*
 * Synthesises notes and drum hits as mono buffers, with the length fixed before a per-sample loop
 * fills them. Held voices last for the hold plus a release, while struck ones run for a set time
 * or until their slowest mode has decayed. Pitched voices use summed modes, summed harmonics,
 * frequency modulation or a plucked-string loop; the drums mix decaying sines with filtered noise.
 * Voices that take an Rng draw from the caller's generator, so the order and length of earlier
 * notes affect the noise of later ones. The ride cymbal is rendered once, at construction, and
 * then only read.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sg {

namespace {

// Tails are cut once an exponential has fallen this many time constants (about -70 dB).
constexpr double TAIL_TIME_CONSTANTS = 8.0;
// One over the square root of two, which makes a second-order filter as flat as possible with no
// peak at the cutoff.
constexpr double BUTTERWORTH_Q = 0.7071;
// Short fade that takes the last few milliseconds of a drum sound exactly to zero.
constexpr double DRUM_END_FADE = 0.01;

// --- electric piano -------------------------------------------------------------------------
constexpr double EP_ATTACK = 0.002;
constexpr double EP_RELEASE = 0.09;
// Low notes ring longer: decay scales with the inverse square root of pitch around middle C.
constexpr double EP_DECAY_AT_MIDDLE_C = 1.6;
constexpr double EP_MIDDLE_C_HZ = 261.63;
// Modulation index of the FM tone: at full velocity it starts at 1.7 and settles towards this
// floor, so the sound mellows but never becomes a pure sine.
constexpr double EP_INDEX_FLOOR = 0.3;
constexpr double EP_INDEX_STRIKE = 1.4;
constexpr double EP_INDEX_DECAY = 0.28;
constexpr double EP_TINE_RATIO = 14.0;
constexpr double EP_TINE_LEVEL = 0.07;
constexpr double EP_TINE_DECAY = 0.025;

// --- upright bass ---------------------------------------------------------------------------
constexpr double BASS_RING_SECONDS = 2.5;   // T60 of the open string
constexpr double BASS_RELEASE = 0.06;       // finger damping at note-off
constexpr double BASS_PLUCK_CUTOFF = 650.0; // a fleshy finger, not a pick
constexpr double BASS_BODY_CUTOFF = 1000.0;
constexpr double BASS_RUMBLE_CUTOFF = 32.0;
// Minimum fractional delay for the tuning allpass; below it the allpass rings audibly.
constexpr double BASS_MIN_FRACTION = 0.1;
constexpr double T60_DB = 3.0; // 60 dB as a power of ten of amplitude

// --- vibraphone -----------------------------------------------------------------------------
struct BarMode {
    // Multiplies the note's fundamental to give the frequency of the mode.
    double ratio;
    double level;
    // Multiplied by the decayScale of barNote. The vibraphone passes 1.0, so its table is in real
    // seconds; the chime passes its decay time, so its table holds fractions of that time.
    double decaySeconds;
};
const std::vector<BarMode> VIBE_MODES = {{1.0, 1.0, 2.2}, {4.0, 0.16, 0.45}, {10.0, 0.04, 0.12}};
constexpr double VIBE_ATTACK = 0.0015;
constexpr double VIBE_DAMPER = 0.2;
constexpr double MALLET_LEVEL = 0.05;
constexpr double MALLET_DECAY = 0.004;
constexpr double MALLET_CUTOFF = 2500.0;

// --- chime ----------------------------------------------------------------------------------
// Modes of a free uniform bar relative to its fundamental.
const std::vector<BarMode> CHIME_MODES = {
    {1.0, 1.0, 1.0}, {2.756, 0.35, 0.4}, {5.404, 0.14, 0.2}, {8.933, 0.06, 0.1}};
constexpr double CHIME_ATTACK = 0.001;

// --- brass ----------------------------------------------------------------------------------
constexpr int BRASS_HARMONICS = 24;
constexpr double BRASS_ATTACK = 0.025;
constexpr double BRASS_DECAY = 0.3;
constexpr double BRASS_SUSTAIN = 0.75;
constexpr double BRASS_RELEASE = 0.25;
// Harmonic rolloff constant: dark at rest, opening with the envelope.
constexpr double BRASS_DARK = 1.5;
// The rolloff moves between the dark and open values with the envelope, reaching about 5.6 at the
// sustain level of 0.75.
constexpr double BRASS_OPEN = 7.0;
constexpr double BRASS_VIBRATO_HZ = 5.5;
constexpr double BRASS_VIBRATO_DEPTH = 0.004; // fraction of pitch
constexpr double BRASS_VIBRATO_DELAY = 0.25;

// --- drums ----------------------------------------------------------------------------------
constexpr double RIDE_SECONDS = 2.2;
constexpr double RIDE_BELL_LOW = 420.0, RIDE_BELL_HIGH = 1300.0;
constexpr int RIDE_BELL_PARTIALS = 12;
constexpr double RIDE_BELL_LEVEL = 0.25, RIDE_BELL_DECAY = 1.1;
constexpr double RIDE_WASH_LOW = 2600.0, RIDE_WASH_HIGH = 11000.0;
constexpr int RIDE_WASH_PARTIALS = 90;
constexpr double RIDE_WASH_LEVEL = 0.22, RIDE_WASH_DECAY = 0.75;
constexpr double RIDE_NOISE_LEVEL = 0.35, RIDE_NOISE_DECAY = 0.45, RIDE_NOISE_CUTOFF = 5000.0;
constexpr double RIDE_STICK_LEVEL = 0.8, RIDE_STICK_DECAY = 0.004, RIDE_STICK_HZ = 6000.0;
constexpr double RIDE_STICK_Q = 1.0;
// The stroke is cut while the bell still hums faintly; a long fade hides the cut.
constexpr double RIDE_END_FADE = 0.5;
constexpr double RIDE_HIGHPASS = 350.0;
constexpr double RIDE_LEVEL_JITTER = 0.25;
constexpr double RIDE_ATTACK = 0.0008;

constexpr double KICK_SECONDS = 0.45;
constexpr double KICK_BASE_HZ = 48.0, KICK_SWEEP_HZ = 55.0, KICK_SWEEP_DECAY = 0.025;
constexpr double KICK_DECAY = 0.13, KICK_ATTACK = 0.0015;
constexpr double KICK_CLICK_LEVEL = 0.08, KICK_CLICK_DECAY = 0.003;
constexpr uint64_t KICK_NOISE_SEED = 0x6B1C;

constexpr double HAT_SECONDS = 0.09, HAT_ATTACK = 0.001, HAT_DECAY = 0.018;
constexpr double HAT_HIGHPASS = 6500.0, HAT_CHICK_HZ = 1100.0, HAT_CHICK_LEVEL = 0.5;
constexpr double HAT_BAND_Q = 1.2;

constexpr double TAP_SECONDS = 0.25, TAP_ATTACK = 0.002, TAP_DECAY = 0.045;
constexpr double TAP_BAND_HZ = 3500.0, TAP_BAND_Q = 0.6;
constexpr double TAP_BODY_HZ = 185.0, TAP_BODY_LEVEL = 0.25, TAP_BODY_DECAY = 0.04;

constexpr double SWEEP_CENTRE_HZ = 2800.0, SWEEP_SWING_HZ = 1400.0, SWEEP_Q = 0.8;

// Eight time constants leave a factor of about 0.0003. A decay of 0.25 s therefore gives a tail of
// 2 s.
size_t tailFrames(double decaySeconds) {
    return secondsToSamples(decaySeconds * TAIL_TIME_CONSTANTS);
}

// Rings until the slowest mode has died away, or for maxSeconds if that is sooner.
Mono barNote(const std::vector<BarMode>& modes, double hz, double decayScale, double attack,
             double velocity, double maxSeconds) {
    // The length is taken from all the modes, including those skipped below for being too high, so
    // it does not depend on pitch.
    double longest = 0.0;
    for (const BarMode& mode : modes) {
        longest = std::max(longest, mode.decaySeconds * decayScale);
    }
    Mono out(std::min(tailFrames(longest), secondsToSamples(maxSeconds)), 0.0);
    for (const BarMode& mode : modes) {
        double partialHz = hz * mode.ratio;
        // Modes above the limit are left out to avoid aliasing. A very high note loses its upper
        // modes first, and if the fundamental itself is too high the buffer stays silent.
        if (partialHz > HIGHEST_PARTIAL_HZ) {
            continue;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            double t = timeOf(i);
            out[i] += velocity * mode.level * strike(t, attack, mode.decaySeconds * decayScale) *
                      std::sin(TWO_PI * partialHz * t);
        }
    }
    return out;
}

} // namespace

// The envelope is taken by value, so the caller's copy is left as it was. If the hold is at least
// as long as the buffer, the release never starts.
Mono heldEnvelope(Adsr envelope, double holdSeconds, size_t frames) {
    Mono gains(frames, 0.0);
    size_t holdFrames = secondsToSamples(holdSeconds);
    for (size_t i = 0; i < frames; ++i) {
        // The release is triggered before the sample is taken, so sample holdFrames is already the
        // first one of the release. A hold of zero releases at once.
        if (i == holdFrames) {
            envelope.noteOff();
        }
        gains[i] = envelope.next();
    }
    return gains;
}

double harmonicSum(double phaseCycles, const double* amplitudes, int count) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        // Entry 0 is the fundamental, hence k + 1. The sum is not normalised, so more or stronger
        // harmonics also make the result louder.
        sum += amplitudes[k] * std::sin(TWO_PI * (k + 1) * phaseCycles);
    }
    return sum;
}

Mono electricPianoNote(double hz, double holdSeconds, double velocity) {
    // A note two octaves above middle C decays in half the time, 0.8 s, and one two octaves below
    // takes 3.2 s.
    double decay = EP_DECAY_AT_MIDDLE_C * std::sqrt(EP_MIDDLE_C_HZ / hz);
    size_t frames = secondsToSamples(holdSeconds + EP_RELEASE) + 1;
    // The sustain level is zero, so a held key keeps fading as a struck string would; the release
    // only shortens what is left.
    Mono gains = heldEnvelope(Adsr(EP_ATTACK, decay, 0.0, EP_RELEASE), holdSeconds, frames);
    bool withTine = hz * EP_TINE_RATIO < HIGHEST_PARTIAL_HZ;
    Mono out(frames, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // Velocity scales the modulation as well as the output, so a harder strike is brighter and
        // not just louder.
        double index =
            velocity * (EP_INDEX_FLOOR + EP_INDEX_STRIKE * std::exp(-t / EP_INDEX_DECAY));
        double phase = TWO_PI * hz * t;
        // Modulator and carrier run at the same frequency, so the sidebands fall on harmonics of
        // the note and the tone stays in tune.
        double tone = std::sin(phase + index * std::sin(phase));
        if (withTine) {
            // Velocity is applied here and again to the whole tone below, so the tine grows with
            // its square: at half velocity it has a quarter of its full level.
            tone += EP_TINE_LEVEL * velocity * std::exp(-t / EP_TINE_DECAY) *
                    std::sin(EP_TINE_RATIO * phase);
        }
        out[i] = velocity * gains[i] * tone;
    }
    return out;
}

Mono uprightBassNote(double hz, double holdSeconds, double velocity, Rng& rng) {
    // Loop delay = whole samples + half a sample for the averaging filter + allpass fraction.
    double period = SAMPLE_RATE / hz;
    // Reserving the minimum fraction before truncating keeps the remainder between 0.1 and 1.1. A
    // period of 1070.4 samples gives 1069 whole samples and a fraction of 0.9. The pitch must be
    // low enough for at least one whole sample, as the loop reads earlier output.
    size_t whole = static_cast<size_t>(period - 0.5 - BASS_MIN_FRACTION);
    double fraction = period - 0.5 - static_cast<double>(whole);
    // First-order allpass setting for the wanted delay at low frequencies: a fraction of 1 gives
    // 0, and 0.1 gives about 0.82.
    double allpassCoefficient = (1.0 - fraction) / (1.0 + fraction);
    // The loop is passed hz times a second, so the loss of 60 dB is spread over the ring time
    // multiplied by hz. At 50 Hz that is 125 passes with a gain of about 0.946 each.
    double loopGain = std::pow(10.0, -T60_DB / (BASS_RING_SECONDS * hz));

    size_t holdFrames = secondsToSamples(holdSeconds);
    size_t releaseFrames = secondsToSamples(BASS_RELEASE);
    size_t frames = holdFrames + releaseFrames + 1;
    // Keeps the whole note and doubles as the delay line, so no separate ring buffer is needed.
    Mono string(frames, 0.0);
    OnePoleLowpass pluck(BASS_PLUCK_CUTOFF);
    double apIn = 0.0, apOut = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        // The pluck fills one period of the string with soft, band-limited noise.
        double excitation = 0.0;
        if (i < whole) {
            // The half-sine window starts the burst at zero and brings it back towards zero, which
            // avoids a click at either end.
            double window = std::sin(PI * static_cast<double>(i) / static_cast<double>(whole));
            excitation = pluck.process(rng.bipolar()) * window;
        }
        // Before one full period has passed there is nothing to feed back. The checks also stop
        // the unsigned indices from wrapping below zero.
        double a = i >= whole ? string[i - whole] : 0.0;
        double b = i >= whole + 1 ? string[i - whole - 1] : 0.0;
        // Averaging two neighbours dulls the tone a little on each pass, so high partials die
        // before low ones. It also causes the half-sample delay subtracted from the period above.
        double averaged = 0.5 * (a + b);
        // The allpass changes the delay but not the level. Its two memories must be updated after
        // this line, since it needs the previous input and output.
        double tuned = allpassCoefficient * averaged + apIn - allpassCoefficient * apOut;
        apIn = averaged;
        apOut = tuned;
        string[i] = excitation + loopGain * tuned;
    }
    Biquad body = Biquad::lowpass(BASS_BODY_CUTOFF, BUTTERWORTH_Q);
    Biquad rumble = Biquad::highpass(BASS_RUMBLE_CUTOFF, BUTTERWORTH_Q);
    Mono out(frames, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        double gain = 1.0;
        // Fades in a straight line and reaches zero exactly on the extra last sample. The string
        // itself keeps running underneath, so its tone does not change at the note-off.
        if (i >= holdFrames) {
            gain = 1.0 - static_cast<double>(i - holdFrames) / static_cast<double>(releaseFrames);
            gain = std::max(gain, 0.0);
        }
        out[i] = velocity * gain * rumble.process(body.process(string[i]));
    }
    return out;
}

Mono vibraphoneNote(double hz, double holdSeconds, double velocity, Rng& rng) {
    // The slowest mode would ring for 17.6 s, so in practice the hold plus the damper time sets
    // the length. A hold of 1 s gives 1.2 s.
    Mono ring = barNote(VIBE_MODES, hz, 1.0, VIBE_ATTACK, velocity, holdSeconds + VIBE_DAMPER);
    size_t frames = ring.size();
    // Full level until the pedal lifts, then the damper bar stops the ring.
    Mono damper =
        heldEnvelope(Adsr(VIBE_ATTACK, VIBE_DAMPER, 1.0, VIBE_DAMPER), holdSeconds, frames);
    OnePoleLowpass mallet(MALLET_CUTOFF);
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // The knock is added before the damper gain, so it is muted with the bar on very short
        // notes. One random value is drawn per sample, whatever the velocity.
        double knock = MALLET_LEVEL * velocity * strike(t, VIBE_ATTACK, MALLET_DECAY) *
                       mallet.process(rng.bipolar());
        ring[i] = (ring[i] + knock) * damper[i];
    }
    return ring;
}

Mono chimeNote(double hz, double decaySeconds, double velocity) {
    double ringSeconds = decaySeconds * TAIL_TIME_CONSTANTS;
    // The slowest chime mode has a relative decay of 1.0, so this limit equals the natural tail
    // length and shortens nothing.
    Mono out = barNote(CHIME_MODES, hz, decaySeconds, CHIME_ATTACK, velocity, ringSeconds);
    // The tail is still slightly above zero where it is cut, so the last 10 ms are faded to avoid
    // a click.
    fadeOut(out, secondsToSamples(DRUM_END_FADE));
    return out;
}

Mono brassNote(double hz, double holdSeconds, double velocity) {
    size_t frames = secondsToSamples(holdSeconds + BRASS_RELEASE) + 1;
    Mono gains = heldEnvelope(Adsr(BRASS_ATTACK, BRASS_DECAY, BRASS_SUSTAIN, BRASS_RELEASE),
                              holdSeconds, frames);
    // Only as many harmonics as fit below the limit are used, so high notes also cost less. If hz
    // is above the limit the count is zero and the note is silent. The count is based on the pitch
    // without vibrato.
    int harmonics = std::min(BRASS_HARMONICS, static_cast<int>(HIGHEST_PARTIAL_HZ / hz));
    std::vector<double> amplitudes(static_cast<size_t>(harmonics), 0.0);
    Mono out(frames, 0.0);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        double rolloff = BRASS_DARK + (BRASS_OPEN - BRASS_DARK) * gains[i];
        for (int k = 0; k < harmonics; ++k) {
            // The 1/(k + 1) series is that of a sawtooth, and the exponential dulls it. The second
            // harmonic rises from about 0.26 with the envelope at zero to about 0.43 at full
            // level.
            amplitudes[static_cast<size_t>(k)] = std::exp(-k / rolloff) / (k + 1);
        }
        double vibrato = t > BRASS_VIBRATO_DELAY
                             ? BRASS_VIBRATO_DEPTH * std::sin(TWO_PI * BRASS_VIBRATO_HZ * t)
                             : 0.0;
        // Vibrato changes the frequency, so the phase has to be summed step by step to stay
        // continuous.
        phase += hz * (1.0 + vibrato) / SAMPLE_RATE;
        phase -= std::floor(phase);
        out[i] = velocity * gains[i] * harmonicSum(phase, amplitudes.data(), harmonics);
    }
    return out;
}

// One generator supplies first the bank and then each stroke in turn, so changing a partial count
// or the order of draws alters everything rendered after it.
RideCymbal::RideCymbal(uint64_t seed) {
    Rng rng(seed);
    struct Partial {
        double hz;
        double level;
        double decay;
    };
    std::vector<Partial> bank;
    for (int k = 0; k < RIDE_BELL_PARTIALS; ++k) {
        // The level is divided by the count, so the bell partials together cannot exceed the bell
        // level by more than the jitter.
        bank.push_back({rng.range(RIDE_BELL_LOW, RIDE_BELL_HIGH),
                        RIDE_BELL_LEVEL / RIDE_BELL_PARTIALS, RIDE_BELL_DECAY});
    }
    for (int k = 0; k < RIDE_WASH_PARTIALS; ++k) {
        // Spread evenly on a log scale so the wash has no obvious pitch.
        double hz = RIDE_WASH_LOW * std::pow(RIDE_WASH_HIGH / RIDE_WASH_LOW, rng.uniform());
        // Divided by the square root because many partials with random phases add up in power, not
        // in amplitude. This keeps the wash about equally loud if their number changes.
        bank.push_back({hz, RIDE_WASH_LEVEL / std::sqrt(RIDE_WASH_PARTIALS), RIDE_WASH_DECAY});
    }
    size_t frames = secondsToSamples(RIDE_SECONDS);
    for (Mono& stroke : strokes) {
        stroke.assign(frames, 0.0);
        for (const Partial& partial : bank) {
            // Frequency and decay come from the shared bank; only the starting phase and a level
            // change of up to 25% are drawn anew for each stroke.
            double phase = rng.uniform() * TWO_PI;
            double level = partial.level * (1.0 + RIDE_LEVEL_JITTER * rng.bipolar());
            for (size_t i = 0; i < frames; ++i) {
                double t = timeOf(i);
                stroke[i] += level * strike(t, RIDE_ATTACK, partial.decay) *
                             std::sin(TWO_PI * partial.hz * t + phase);
            }
        }
        // Created inside the loop so that each stroke starts with empty filter memory and nothing
        // leaks over from the one before.
        Biquad washBand = Biquad::highpass(RIDE_NOISE_CUTOFF, BUTTERWORTH_Q);
        Biquad stickBand = Biquad::bandpass(RIDE_STICK_HZ, RIDE_STICK_Q);
        Biquad highpass = Biquad::highpass(RIDE_HIGHPASS, BUTTERWORTH_Q);
        for (size_t i = 0; i < frames; ++i) {
            double t = timeOf(i);
            // Wash and stick filter the same noise value in different bands, so they blend into
            // one hit and only one draw is needed per sample.
            double noise = rng.bipolar();
            double wash = RIDE_NOISE_LEVEL * strike(t, RIDE_ATTACK, RIDE_NOISE_DECAY) *
                          washBand.process(noise);
            double stick = RIDE_STICK_LEVEL * strike(t, RIDE_ATTACK, RIDE_STICK_DECAY) *
                           stickBand.process(noise);
            stroke[i] = highpass.process(stroke[i] + wash + stick);
        }
        // Covers the stretch from 1.7 s to 2.2 s, where the bell, with its decay of 1.1 s, is
        // still clearly above zero.
        fadeOut(stroke, secondsToSamples(RIDE_END_FADE));
    }
}

Mono kickDrum(double velocity) {
    size_t frames = secondsToSamples(KICK_SECONDS);
    Mono out(frames, 0.0);
    // A generator with a fixed seed makes every kick identical apart from its velocity and leaves
    // the callers' random sequences untouched.
    Rng clickNoise(KICK_NOISE_SEED);
    // Shares its cutoff with the vibraphone mallet, so changing that constant alters both sounds.
    OnePoleLowpass soften(MALLET_CUTOFF);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // The pitch starts at 103 Hz and falls towards 48 Hz, passing about 68 Hz after 25 ms.
        // This quick drop gives the beat its punch.
        double hz = KICK_BASE_HZ + KICK_SWEEP_HZ * std::exp(-t / KICK_SWEEP_DECAY);
        phase += hz / SAMPLE_RATE;
        double body = strike(t, KICK_ATTACK, KICK_DECAY) * std::sin(TWO_PI * phase);
        double click = KICK_CLICK_LEVEL * strike(t, KICK_ATTACK, KICK_CLICK_DECAY) *
                       soften.process(clickNoise.bipolar());
        out[i] = velocity * (body + click);
    }
    fadeOut(out, secondsToSamples(DRUM_END_FADE));
    return out;
}

Mono hiHatFoot(double velocity, Rng& rng) {
    size_t frames = secondsToSamples(HAT_SECONDS);
    Mono out(frames, 0.0);
    Biquad sizzle = Biquad::highpass(HAT_HIGHPASS, BUTTERWORTH_Q);
    Biquad chick = Biquad::bandpass(HAT_CHICK_HZ, HAT_BAND_Q);
    for (size_t i = 0; i < frames; ++i) {
        double noise = rng.bipolar();
        double shape = strike(timeOf(i), HAT_ATTACK, HAT_DECAY);
        // Both bands filter the same noise under one envelope: the highpass gives the hiss and the
        // bandpass the lower clap of the cymbals.
        out[i] =
            velocity * shape * (sizzle.process(noise) + HAT_CHICK_LEVEL * chick.process(noise));
    }
    // The hit lasts only five decay times, so without this fade the remaining noise would stop
    // abruptly.
    fadeOut(out, secondsToSamples(DRUM_END_FADE));
    return out;
}

Mono brushTap(double velocity, Rng& rng) {
    size_t frames = secondsToSamples(TAP_SECONDS);
    Mono out(frames, 0.0);
    Biquad band = Biquad::bandpass(TAP_BAND_HZ, TAP_BAND_Q);
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // The wires are noise and the head is a quiet low sine. Their decays are nearly equal, so
        // neither outlasts the other noticeably.
        double wires = strike(t, TAP_ATTACK, TAP_DECAY) * band.process(rng.bipolar());
        double head = TAP_BODY_LEVEL * strike(t, TAP_ATTACK, TAP_BODY_DECAY) *
                      std::sin(TWO_PI * TAP_BODY_HZ * t);
        out[i] = velocity * (wires + head);
    }
    fadeOut(out, secondsToSamples(DRUM_END_FADE));
    return out;
}

Mono brushSweep(double seconds, double velocity, Rng& rng) {
    size_t frames = secondsToSamples(seconds);
    Mono out(frames, 0.0);
    SweepFilter filter(SWEEP_Q);
    for (size_t i = 0; i < frames; ++i) {
        // One lap round the head: the brush speeds up and slows down, so pitch and level follow.
        double lap = static_cast<double>(i) / static_cast<double>(frames);
        // The centre is 2800 Hz at the start, 4200 Hz after a quarter lap, 2800 Hz again at half
        // and 1400 Hz at three quarters.
        double centre = SWEEP_CENTRE_HZ + SWEEP_SWING_HZ * std::sin(TWO_PI * lap);
        double level = std::sin(PI * lap);
        // The squared sine swells from zero to full at half a lap and back, so unlike the struck
        // drums this needs no end fade. A quarter of the way round the gain is 0.5.
        out[i] = velocity * level * level * filter.process(rng.bipolar(), centre).bandpass;
    }
    return out;
}

} // namespace sg
