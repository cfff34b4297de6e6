/*
 * Turns note names into MIDI numbers and MIDI numbers into frequencies. Both name parsers share
 * one helper that reads the letter and accidentals; one then insists that nothing follows, the
 * other that an octave does. Malformed names end in std::invalid_argument.
 */
#include "pitch.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace sg {

namespace {

// Scientific pitch notation puts C4 at MIDI 60, so octave -1 starts at 0.
constexpr int MIDI_OCTAVE_OFFSET = 1;

// Parses letter and accidentals; returns the number of characters consumed.
size_t parsePitchClass(const std::string& text, int& pitchClass) {
    // Semitones above C; A and B hold the highest values because octaves begin at C.
    static const int LETTER_CLASSES[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty()) {
        throw std::invalid_argument("empty note name");
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') {
        throw std::invalid_argument("bad note letter in '" + text + "'");
    }
    int value = LETTER_CLASSES[letter - 'A'];
    size_t pos = 1;
    // Accidentals add up and are not wrapped here, so "Cb" yields -1 and noteFromName puts Cb4 at
    // 59, just below C4.
    while (pos < text.size() && (text[pos] == 'b' || text[pos] == '#')) {
        value += text[pos] == '#' ? 1 : -1;
        ++pos;
    }
    pitchClass = value;
    return pos;
}

} // namespace

double midiToHz(double midi) {
    return HZ_A4 * std::pow(2.0, (midi - MIDI_A4) / SEMITONES_PER_OCTAVE);
}

int pitchClassOf(int midi) {
    // The % operator keeps the sign of its left side: -1 gives -1, then 11 after adding 12. The
    // second % brings non-negative input back below 12.
    return ((midi % SEMITONES_PER_OCTAVE) + SEMITONES_PER_OCTAVE) % SEMITONES_PER_OCTAVE;
}

int pitchClassFromName(const std::string& name) {
    int value = 0;
    if (parsePitchClass(name, value) != name.size()) {
        throw std::invalid_argument("unexpected text after pitch class in '" + name + "'");
    }
    return pitchClassOf(value);
}

int noteFromName(const std::string& name) {
    int value = 0;
    size_t pos = parsePitchClass(name, value);
    if (pos >= name.size()) {
        throw std::invalid_argument("note name without octave: '" + name + "'");
    }
    size_t used = 0;
    int octave = 0;
    try {
        // stoi accepts a sign, so "C-1" parses to note 0.
        octave = std::stoi(name.substr(pos), &used);
    } catch (const std::exception&) {
        throw std::invalid_argument("bad octave in '" + name + "'");
    }
    if (pos + used != name.size()) {
        throw std::invalid_argument("unexpected text after octave in '" + name + "'");
    }
    return (octave + MIDI_OCTAVE_OFFSET) * SEMITONES_PER_OCTAVE + value;
}

} // namespace sg
