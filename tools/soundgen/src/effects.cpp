/*
 * Builds short game sounds in stereo from synthesised notes, swept tones and filtered noise. A
 * lazily built table ties a file name, length limits and a peak level to a synthesis function, and
 * renderEffect calls that function before shaping the result. The musical effects size a buffer
 * first, mix instrument notes into it at computed offsets and add the shared room last, so that
 * the reverb hears every note. The brick and menu sounds instead compute a single mono signal
 * sample by sample. Levels inside a synthesis function are only relative, because renderEffect
 * sets the final peak.
 */
#include "effects.h"

#include "dsp.h"
#include "instruments.h"
#include "pitch.h"
#include "reverb.h"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

// Used both as the attack of the percussive layers below and as the fade-in that renderEffect
// applies to every effect.
constexpr double ATTACK_RAMP_SECONDS = 0.001;
// The closing fade covers this share of each effect, so truncated tails die away smoothly.
constexpr double END_FADE_SHARE = 0.2;
constexpr double FULL = 1.0;
constexpr double CENTRE = 0.0;
// A small, fairly bright room shared by the musical effects; each sets its own wet level.
constexpr double ROOM_FEEDBACK = 0.78;
constexpr double ROOM_DAMPING = 0.35;

double hzOf(const char* name) {
    return midiToHz(noteFromName(name));
}

// An effect heard straight ahead.
StereoBuffer centred(const Mono& sound) {
    StereoBuffer stereo(sound.size());
    stereo.mix(sound, 0, FULL, CENTRE);
    return stereo;
}

// Adds the room to an effect; the tail stays inside the buffer and is faded with it.
void addRoom(StereoBuffer& sound, double wet) {
    // The send is filled completely before anything is mixed back, so the reverb input holds only
    // the dry sound. Averaging the channels means a signal that is equal in both reaches the room
    // at its own level, not doubled.
    Mono send(sound.frames(), 0.0);
    for (size_t i = 0; i < sound.frames(); ++i) {
        send[i] = 0.5 * (sound.left[i] + sound.right[i]);
    }
    // The reverb is added on top of the dry signal, so wet changes the amount of room without
    // turning the notes down.
    sound.mix(reverberate(send, {ROOM_FEEDBACK, ROOM_DAMPING, wet}), 0, FULL);
}

// High glassy pings scattered in time and stereo, picked from the F major pentatonic scale.
void sparkle(StereoBuffer& sound, int count, double from, double to, double velocity,
             uint64_t seed) {
    static const char* const PINGS[] = {"C7", "D7", "F7", "G7", "A7"};
    constexpr double PING_DECAY = 0.04;
    constexpr double SOFTEST_PING = 0.5;
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const char* note = PINGS[rng.next() % std::size(PINGS)];
        // Start times are drawn independently, so pings can overlap and need not come in time
        // order. Only the start is limited by from and to; the ring continues after it.
        size_t at = secondsToSamples(rng.range(from, to));
        // Each ping gets between half and all of the given velocity. With 0.3 that is 0.15 to 0.3,
        // which keeps the pings below the main notes.
        sound.mix(chimeNote(hzOf(note), PING_DECAY, velocity * rng.range(SOFTEST_PING, FULL)), at,
                  FULL, rng.bipolar());
    }
}

StereoBuffer lineRemoved() {
    constexpr double SECONDS = 0.55;
    constexpr double STEP = 0.05;
    constexpr double DECAY = 0.18;
    constexpr double SPREAD = 0.3;
    constexpr int PINGS = 8;
    constexpr double SPARKLE_LEVEL = 0.3;
    constexpr double ROOM_WET = 0.6;
    // The buffer length fixes the length of the effect. A chime with a decay of 0.18 s rings for
    // 1.44 s, far longer than these 0.55 s, so its tail is cut and the closing fade has to hide
    // the cut.
    StereoBuffer sound(secondsToSamples(SECONDS));
    const char* const arpeggio[] = {"A5", "C6", "F6"};
    for (size_t i = 0; i < std::size(arpeggio); ++i) {
        double pan = SPREAD * (static_cast<double>(i) - 1.0); // low left, high right
        sound.mix(chimeNote(hzOf(arpeggio[i]), DECAY, FULL),
                  secondsToSamples(STEP * static_cast<double>(i)), FULL, pan);
    }
    // Pings start between 0.05 s and 0.275 s. The closing fade begins at 0.44 s, so even the last
    // one is heard before the level drops.
    sparkle(sound, PINGS, STEP, SECONDS / 2, SPARKLE_LEVEL, 0x11E5);
    addRoom(sound, ROOM_WET);
    return sound;
}

StereoBuffer fourLinesRemoved() {
    constexpr double SECONDS = 1.6;
    constexpr double STEP = 0.08;
    constexpr double ARPEGGIO_HOLD = 0.1;
    constexpr double CHORD_HOLD = 0.8;
    constexpr double CHIME_DECAY = 0.25;
    constexpr double CROWN_DECAY = 0.45;
    constexpr double BRASS_LEVEL = 0.35;
    constexpr double CHIME_LEVEL = 0.5;
    constexpr int PINGS = 18;
    constexpr double SPARKLE_LEVEL = 0.3;
    constexpr double SPARKLE_END = 0.8; // share of the sound
    constexpr double ROOM_WET = 0.8;
    // The pan formula centres the run on zero, so a width of 1.0 gives four steps at -0.5, -0.17,
    // 0.17 and 0.5.
    constexpr double RUN_WIDTH = 1.0;
    constexpr double CROWN_SPREAD = 0.4;
    StereoBuffer sound(secondsToSamples(SECONDS));
    const char* const arpeggio[] = {"F5", "A5", "C6", "F6"};
    const size_t steps = std::size(arpeggio);
    for (size_t i = 0; i < steps; ++i) {
        // The run climbs from left to right.
        double pan = RUN_WIDTH * (static_cast<double>(i) / static_cast<double>(steps - 1) - 0.5);
        size_t at = secondsToSamples(STEP * static_cast<double>(i));
        // Brass and chime share the start and pan of each step, so they fuse into one note with a
        // bright edge.
        sound.mix(brassNote(hzOf(arpeggio[i]), ARPEGGIO_HOLD, BRASS_LEVEL), at, FULL, pan);
        sound.mix(chimeNote(hzOf(arpeggio[i]), CHIME_DECAY, CHIME_LEVEL), at, FULL, pan);
    }
    // The chord lands one step after the last run note: four steps of 0.08 s put it at 0.32 s. The
    // crown chimes use the same offset and so strike together with the brass.
    size_t chordAt = secondsToSamples(STEP * static_cast<double>(steps));
    const char* const chord[] = {"F4", "A4", "C5", "F5"};
    for (const char* note : chord) {
        sound.mix(brassNote(hzOf(note), CHORD_HOLD, BRASS_LEVEL), chordAt, FULL, CENTRE);
    }
    const char* const crown[] = {"F6", "A6", "C7"};
    for (size_t i = 0; i < std::size(crown); ++i) {
        double pan = CROWN_SPREAD * (static_cast<double>(i) - 1.0);
        sound.mix(chimeNote(hzOf(crown[i]), CROWN_DECAY, CHIME_LEVEL), chordAt, FULL, pan);
    }
    // Pings begin with the chord at 0.32 s and start no later than 1.28 s, which is where the
    // closing fade of this 1.6 s effect sets in. Changing END_FADE_SHARE moves that point but not
    // SPARKLE_END.
    sparkle(sound, PINGS, STEP * static_cast<double>(steps), SECONDS * SPARKLE_END, SPARKLE_LEVEL,
            0x4F4E);
    addRoom(sound, ROOM_WET);
    return sound;
}

// A hollow, clarinet-like tone (odd harmonics) that darkens as it fades; pitch given over time.
Mono sadTone(const std::function<double(double)>& hzAt, double holdSeconds, double velocity) {
    constexpr int HARMONICS = 15;
    constexpr double BRIGHT = 4.0;
    constexpr double DARK = 1.2;
    constexpr double ATTACK = 0.02, DECAY = 0.6, SUSTAIN = 0.7, RELEASE = 0.3;
    // The extra sample lets the envelope run through the whole release after the hold.
    size_t frames = secondsToSamples(holdSeconds + RELEASE) + 1;
    Mono levels = heldEnvelope(Adsr(ATTACK, DECAY, SUSTAIN, RELEASE), holdSeconds, frames);
    Mono out(frames, 0.0);
    double amplitudes[HARMONICS] = {};
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double level = levels[i];
        double hz = hzAt(timeOf(i));
        // The envelope level also drives brightness. For the third harmonic (k = 2) the amplitude
        // is about 0.20 at full level and about 0.06 near silence, while the fundamental stays at
        // 1.
        double rolloff = DARK + (BRIGHT - DARK) * level;
        for (int k = 0; k < HARMONICS; ++k) {
            int harmonic = k + 1;
            bool odd = harmonic % 2 == 1;
            // Checked for each sample because the pitch may move. Harmonics at or above the limit
            // are muted, which keeps them from aliasing.
            bool audible = hz * harmonic < HIGHEST_PARTIAL_HZ;
            amplitudes[k] = odd && audible ? std::exp(-k / rolloff) / harmonic : 0.0;
        }
        // Phase is accumulated rather than computed as hz times time, since with a moving pitch
        // the product would jump and give the wrong frequency. Dropping whole cycles is inaudible
        // because all harmonics are integer multiples.
        phase += hz / SAMPLE_RATE;
        phase -= std::floor(phase);
        out[i] = velocity * level * harmonicSum(phase, amplitudes, HARMONICS);
    }
    return out;
}

StereoBuffer boardDied() {
    constexpr double SECONDS = 2.3;
    constexpr double STEP = 0.3;
    // With the 0.3 s release of sadTone a short note lasts 0.54 s, so it is still fading while the
    // next one starts 0.3 s later.
    constexpr double SHORT_HOLD = 0.24;
    constexpr double LAST_HOLD = 1.0;
    constexpr double SAG_SEMITONES = 1.0; // the last note droops as it dies
    constexpr double VIBRATO_HZ = 5.0;
    constexpr double VIBRATO_SEMITONES = 0.15;
    constexpr double VIBRATO_DELAY = 0.2;
    constexpr double FALL_LEVEL = 0.8;
    constexpr double LAST_LEVEL = 0.9;
    constexpr double ROOM_WET = 0.7;
    StereoBuffer sound(secondsToSamples(SECONDS));
    // G, Eb, D falling onto C: the minor key says it is over.
    const char* const falling[] = {"G4", "Eb4", "D4"};
    for (size_t i = 0; i < std::size(falling); ++i) {
        double hz = hzOf(falling[i]);
        sound.mix(sadTone([hz](double) { return hz; }, SHORT_HOLD, FALL_LEVEL),
                  secondsToSamples(STEP * static_cast<double>(i)), FULL, CENTRE);
    }
    double lastMidi = noteFromName("C4");
    double lastSeconds = LAST_HOLD;
    // The lambda captures locals by reference, which is enough because sadTone calls it only while
    // it runs. Pitch is bent in fractional semitones before the conversion to Hz, so the bend is
    // musically even.
    Mono last = sadTone(
        [&](double t) {
            // The sag grows linearly to its limit and is squared below, so the droop starts
            // gently: a quarter semitone after 0.5 s, a full one after 1 s, then held through the
            // release.
            double sag = SAG_SEMITONES * std::min(1.0, t / lastSeconds);
            // At 0.2 s the 5 Hz sine has completed exactly one cycle and is at zero, so the
            // vibrato enters without a pitch jump. Changing the delay or the rate alone can break
            // this.
            double vibrato =
                t > VIBRATO_DELAY ? VIBRATO_SEMITONES * std::sin(TWO_PI * VIBRATO_HZ * t) : 0.0;
            return midiToHz(lastMidi - sag * sag + vibrato);
        },
        LAST_HOLD, LAST_LEVEL);
    // The last note starts at 0.9 s and ends at about 2.2 s, just inside the 2.3 s buffer.
    sound.mix(last, secondsToSamples(STEP * static_cast<double>(std::size(falling))), FULL, CENTRE);
    addRoom(sound, ROOM_WET);
    return sound;
}

StereoBuffer brickRotate() {
    constexpr double SECONDS = 0.1;
    constexpr double LOW_HZ = 900.0, HIGH_HZ = 3500.0;
    constexpr double SWISH_ATTACK = 0.012, SWISH_DECAY = 0.025;
    constexpr double CLICK_HZ = 1800.0, CLICK_DECAY = 0.004, CLICK_LEVEL = 0.3;
    constexpr double PAN_SWING = 0.4;
    constexpr double SWISH_Q = 1.5;
    size_t frames = secondsToSamples(SECONDS);
    Mono swish(frames, 0.0);
    Mono pan(frames, 0.0);
    SweepFilter filter(SWISH_Q);
    Rng rng(0x7075);
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        double progress = t / SECONDS;
        // The sweep is exponential, so it covers equal musical intervals in equal times. Halfway
        // through it is at about 1775 Hz, the geometric mean of the two ends.
        double cutoff = LOW_HZ * std::pow(HIGH_HZ / LOW_HZ, progress);
        // The filter carries state between samples, so it must be called exactly once per sample
        // and in order.
        double air =
            strike(t, SWISH_ATTACK, SWISH_DECAY) * filter.process(rng.bipolar(), cutoff).bandpass;
        double click = CLICK_LEVEL * strike(t, ATTACK_RAMP_SECONDS, CLICK_DECAY) *
                       std::sin(TWO_PI * CLICK_HZ * t);
        swish[i] = air + click;
        // Moves from -0.4 on the left to almost 0.4 on the right. One pan value is stored per
        // sample for mixPanned.
        pan[i] = PAN_SWING * (2.0 * progress - 1.0);
    }
    StereoBuffer sound(frames);
    sound.mixPanned(swish, 0, FULL, pan);
    return sound;
}

StereoBuffer brickDie() {
    constexpr double SECONDS = 0.22;
    constexpr double THUD_LOW_HZ = 70.0, THUD_DROP_HZ = 110.0, THUD_DROP_DECAY = 0.02;
    constexpr double THUD_DECAY = 0.06;
    constexpr double CLACK_HZ = 1800.0, CLACK_Q = 3.0, CLACK_DECAY = 0.012, CLACK_LEVEL = 1.5;
    constexpr double WOOD_HZ = 640.0, WOOD_DECAY = 0.025, WOOD_LEVEL = 0.35;
    size_t frames = secondsToSamples(SECONDS);
    Mono hit(frames, 0.0);
    Biquad band = Biquad::bandpass(CLACK_HZ, CLACK_Q);
    Rng rng(0xD1E);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // The thud starts at 180 Hz and drops towards 70 Hz, passing about 110 Hz after 20 ms. The
        // falling pitch needs an accumulated phase, unlike the fixed-pitch wood layer.
        phase += (THUD_LOW_HZ + THUD_DROP_HZ * std::exp(-t / THUD_DROP_DECAY)) / SAMPLE_RATE;
        double thud = strike(t, ATTACK_RAMP_SECONDS, THUD_DECAY) * std::sin(TWO_PI * phase);
        double clack =
            CLACK_LEVEL * strike(t, ATTACK_RAMP_SECONDS, CLACK_DECAY) * band.process(rng.bipolar());
        double wood = WOOD_LEVEL * strike(t, ATTACK_RAMP_SECONDS, WOOD_DECAY) *
                      std::sin(TWO_PI * WOOD_HZ * t);
        hit[i] = thud + clack + wood;
    }
    return centred(hit);
}

StereoBuffer brickFall() {
    constexpr double SECONDS = 0.07;
    constexpr double TICK_HZ = 2600.0, TICK_DECAY = 0.006;
    constexpr double NOISE_HZ = 4000.0, NOISE_Q = 1.0, NOISE_DECAY = 0.003, NOISE_LEVEL = 0.5;
    size_t frames = secondsToSamples(SECONDS);
    Mono tick(frames, 0.0);
    Biquad band = Biquad::bandpass(NOISE_HZ, NOISE_Q);
    Rng rng(0xFA11);
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // A pitched tick and an even shorter burst of noise share one attack ramp, so they are
        // heard as a single contact.
        tick[i] =
            strike(t, ATTACK_RAMP_SECONDS, TICK_DECAY) * std::sin(TWO_PI * TICK_HZ * t) +
            NOISE_LEVEL * strike(t, ATTACK_RAMP_SECONDS, NOISE_DECAY) * band.process(rng.bipolar());
    }
    return centred(tick);
}

StereoBuffer menu() {
    constexpr double SECONDS = 0.11;
    constexpr double RISE = 0.06; // the blip bends up a little, like a nod
    constexpr double RISE_TIME = 0.01;
    constexpr double ATTACK = 0.002, DECAY = 0.03;
    constexpr double THIRD_HARMONIC = 0.15;
    constexpr double THIRD = 3.0;
    size_t frames = secondsToSamples(SECONDS);
    Mono blip(frames, 0.0);
    double base = hzOf("C6");
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        double t = timeOf(i);
        // The pitch starts at the base and approaches 6% above it, reaching about 3.8% after 10
        // ms.
        phase += base * (1.0 + RISE * (1.0 - std::exp(-t / RISE_TIME))) / SAMPLE_RATE;
        // The overtone is taken from the same phase as the fundamental, so it follows the bend and
        // stays locked to it.
        double tone = std::sin(TWO_PI * phase) + THIRD_HARMONIC * std::sin(THIRD * TWO_PI * phase);
        blip[i] = strike(t, ATTACK, DECAY) * tone;
    }
    return centred(blip);
}

StereoBuffer select() {
    constexpr double SECONDS = 0.34;
    constexpr double STEP = 0.075;
    constexpr double DECAY = 0.09;
    constexpr double FIRST_LEVEL = 0.8;
    constexpr double SECOND_RING = 1.5; // the answering note rings on a little longer
    constexpr double SPREAD = 0.15;
    constexpr double ROOM_WET = 0.4;
    StereoBuffer sound(secondsToSamples(SECONDS));
    // Up a fourth: the cadence of "yes".
    sound.mix(chimeNote(hzOf("C6"), DECAY, FIRST_LEVEL), 0, FULL, -SPREAD);
    // The answer enters after 75 ms while the first note still rings. It is louder, decays over
    // 0.135 s instead of 0.09 s, and sits on the opposite side.
    sound.mix(chimeNote(hzOf("F6"), DECAY * SECOND_RING, FULL), secondsToSamples(STEP), FULL,
              SPREAD);
    addRoom(sound, ROOM_WET);
    return sound;
}

} // namespace

// The table is built on the first call and shared by reference afterwards. The length limits are
// only data here: the SECONDS constant of each synthesis function must be kept inside its row, as
// 0.55 is within 0.35 to 0.7.
const std::vector<SoundEffect>& soundEffects() {
    // file, shortest and longest acceptable length (s), peak (dBFS), synthesis
    static const std::vector<SoundEffect> EFFECTS = {
        {"lineRemoved.wav", 0.35, 0.7, -3.0, lineRemoved},
        {"4_linesRemoved.wav", 1.2, 1.8, -2.0, fourLinesRemoved},
        {"boardDied.wav", 1.5, 2.5, -3.0, boardDied},
        {"brickRotate.wav", 0.03, 0.15, -10.0, brickRotate},
        {"brickDie.wav", 0.05, 0.25, -5.0, brickDie},
        {"brickFall.wav", 0.02, 0.1, -14.0, brickFall},
        {"menu.wav", 0.03, 0.15, -8.0, menu},
        {"select.wav", 0.2, 0.45, -4.0, select},
    };
    return EFFECTS;
}

// The order matters. Removing an offset after the fades would lift the ends away from zero, and a
// fade after normalising could lower the peak. Scaling last keeps a zero at zero.
StereoBuffer renderEffect(const SoundEffect& effect) {
    StereoBuffer sound = effect.synthesise();
    removeDc(sound);
    fadeIn(sound, secondsToSamples(ATTACK_RAMP_SECONDS));
    // The fade is proportional to length: about 0.46 s for a 2.3 s effect but only 14 ms for a
    // 0.07 s one.
    fadeOut(sound, static_cast<size_t>(END_FADE_SHARE * static_cast<double>(sound.frames())));
    normalizePeak(sound, effect.peakDb);
    return sound;
}

} // namespace sg
