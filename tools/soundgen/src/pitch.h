// Note names and equal-tempered tuning.
#pragma once

#include <string>

namespace sg {

constexpr int SEMITONES_PER_OCTAVE = 12;
constexpr int MIDI_A4 = 69;
constexpr double HZ_A4 = 440.0;

// Frequency of a (possibly fractional) MIDI note number.
double midiToHz(double midi);

// Parses "C4" (60), "Bb2", "F#5"; throws std::invalid_argument on anything else.
int noteFromName(const std::string& name);

// Parses a pitch class without octave: "C" (0) ... "B" (11), with optional b or #.
int pitchClassFromName(const std::string& name);

// Non-negative remainder of a note number modulo an octave.
int pitchClassOf(int midi);

} // namespace sg
