// The background tune written out as data, and the music theory needed to read it: chord
// symbols, swung timing and voice-led piano voicings.
#pragma once

#include <string>
#include <vector>

namespace sg {

constexpr int BEATS_PER_BAR = 4;
constexpr int SLOTS_PER_BEAT = 2; // the eighth notes that swing
constexpr int SLOTS_PER_BAR = BEATS_PER_BAR * SLOTS_PER_BEAT;
// Swung eighths: the on-beat eighth takes two thirds of the beat, the off-beat one third.
constexpr double SWING_LONG_SHARE = 2.0 / 3.0;

enum class ChordQuality { MAJOR_SEVENTH, MINOR_SEVENTH, DOMINANT_SEVENTH };

struct Chord {
    int root = 0; // pitch class
    ChordQuality quality = ChordQuality::MAJOR_SEVENTH;
};

// "Fmaj7", "Dm7", "Bb7", "F#m7"; throws std::invalid_argument otherwise.
Chord parseChord(const std::string& symbol);
// Pitch classes of root, third, fifth and seventh.
std::vector<int> chordTones(const Chord& chord);
// Pitch classes a melody may also land on: the ninth, and the thirteenth over a dominant.
std::vector<int> chordTensions(const Chord& chord);

// Beat position of an eighth-note slot counted from the start of the tune.
double slotToBeats(int absoluteSlot);

struct Note {
    int slot = 0; // from the start of the bar
    int lengthSlots = 1;
    int midi = 0;
};

struct ChordChange {
    int slot = 0;
    Chord chord;
    std::vector<int> voicing; // piano notes, low to high
};

struct Bar {
    std::vector<ChordChange> chords;
    std::vector<Note> bass;
    std::vector<Note> melody;
    std::vector<Note> comping; // midi unused: the voicing of the chord at that slot is played
    std::string drums;         // name of a DrumPattern
};

// One line per drum: a character per eighth slot, '.' silent, 'o' soft, 'x' normal, 'X' accent.
struct DrumPattern {
    std::string name;
    std::string ride;
    std::string hiHat;
    std::string kick;
    std::string snare;
};

struct Tune {
    double beatsPerMinute = 0.0;
    std::vector<Bar> bars;
    std::vector<DrumPattern> drumPatterns;
};

// Velocity of a drum-pattern character, or 0 for a rest.
double drumVelocity(char symbol);

const ChordChange& chordAt(const Bar& bar, int slot);
const DrumPattern& drumPatternOf(const Tune& tune, const Bar& bar);

// The two rootless four-note shapes of a chord (from the third and from the seventh), each
// placed in the piano's comping range.
std::vector<std::vector<int>> voicingCandidates(const Chord& chord);

// Semitones moved by all voices going from one voicing to the next.
int voiceMovement(const std::vector<int>& from, const std::vector<int>& to);

// Picks one candidate per chord so that the hands move as little as possible over the whole
// progression, including the step from the last chord back to the first.
std::vector<std::vector<int>> voiceProgression(const std::vector<Chord>& chords);

// The loop played under the game: sixteen bars in F that turn around back to the top.
const Tune& backgroundTune();

} // namespace sg
