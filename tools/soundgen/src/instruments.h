// The voices of the band and of the effects. Each call renders one note as a mono signal that
// starts at its attack and runs until its release has died away.
#pragma once

#include "buffer.h"
#include "dsp.h"

#include <array>
#include <cstdint>

namespace sg {

// Electric piano: a two-operator FM tone whose brightness fades after the hammer strike, plus a
// short high "tine" ping.
Mono electricPianoNote(double hz, double holdSeconds, double velocity);

// Plucked upright bass: a Karplus-Strong string with fractional tuning and a warm body filter.
Mono uprightBassNote(double hz, double holdSeconds, double velocity, Rng& rng);

// Vibraphone bar: fundamental with the two-octave and tenth-harmonic modes, soft mallet noise.
// The motor tremolo is applied to the whole track so it stays in time with the music.
Mono vibraphoneNote(double hz, double holdSeconds, double velocity, Rng& rng);

// Glockenspiel-like free bar with its inharmonic modes; used for the chimes of the effects.
Mono chimeNote(double hz, double decaySeconds, double velocity);

// Sawtooth brass built from harmonics whose brightness swells with the attack.
Mono brassNote(double hz, double holdSeconds, double velocity);

// A ride cymbal: a fixed bank of inharmonic partials gives it one identity, and a few
// pre-rendered strokes with different phases and noise keep repeated hits from sounding cloned.
class RideCymbal {
  public:
    static constexpr int STROKES = 4;
    explicit RideCymbal(uint64_t seed);
    const Mono& stroke(int index) const { return strokes[static_cast<size_t>(index) % STROKES]; }

  private:
    std::array<Mono, STROKES> strokes;
};

Mono kickDrum(double velocity);
Mono hiHatFoot(double velocity, Rng& rng);
Mono brushTap(double velocity, Rng& rng);
// One circular brush stroke on the snare head, silent at both ends.
Mono brushSweep(double seconds, double velocity, Rng& rng);

// Gain per sample of an envelope held for holdSeconds and then released.
Mono heldEnvelope(Adsr envelope, double holdSeconds, size_t frames);

// Constant-pitch sum of harmonics with the given amplitudes; the phase is in cycles.
double harmonicSum(double phaseCycles, const double* amplitudes, int count);

} // namespace sg
