// Tests of the music theory and of the written tune: chord symbols, swing, voicings, and the
// rules the bass line, the melody and the drum patterns are meant to follow.
#include "check.h"
#include "dsp.h"
#include "pitch.h"
#include "score.h"
#include "song.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sg;

namespace {

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Sorting lets a chord be compared as a plain ascending list of pitch classes. Other tests need
// the unsorted order of chordTones, where they read index 0 as the root, 1 as the third and 3 as
// the seventh.
std::vector<int> sortedTones(const Chord& chord) {
    std::vector<int> tones = chordTones(chord);
    std::sort(tones.begin(), tones.end());
    return tones;
}

// The bar index counts from zero but prints from one, while the slot stays zero-based: where(0, 2)
// gives "bar 1 slot 2".
std::string where(size_t bar, int slot) {
    return "bar " + std::to_string(bar + 1) + " slot " + std::to_string(slot);
}

// Every chord of the tune in order, with its voicing.
std::vector<const ChordChange*> allChanges(const Tune& tune) {
    // The pointers refer into the tune's own bars, so they hold only while the tune lives and its
    // chord lists are not changed.
    std::vector<const ChordChange*> changes;
    for (const Bar& bar : tune.bars) {
        for (const ChordChange& change : bar.chords) {
            changes.push_back(&change);
        }
    }
    return changes;
}

} // namespace

TEST(chordSymbolsParse) {
    struct Case {
        const char* symbol;
        int root;
        ChordQuality quality;
        std::vector<int> tones; // sorted pitch classes
    };
    // Tones are pitch classes wrapped at 12 and listed in ascending order, not from the root up.
    // Bbm7 starts at 10, so its tones 10, 13, 17 and 20 wrap to 10, 1, 5 and 8, written {1, 5, 8,
    // 10}.
    const Case cases[] = {
        {"Fmaj7", 5, ChordQuality::MAJOR_SEVENTH, {0, 4, 5, 9}},
        {"Dm7", 2, ChordQuality::MINOR_SEVENTH, {0, 2, 5, 9}},
        {"C7", 0, ChordQuality::DOMINANT_SEVENTH, {0, 4, 7, 10}},
        {"Bbm7", 10, ChordQuality::MINOR_SEVENTH, {1, 5, 8, 10}},
        {"Eb7", 3, ChordQuality::DOMINANT_SEVENTH, {1, 3, 7, 10}},
        {"F#m7", 6, ChordQuality::MINOR_SEVENTH, {1, 4, 6, 9}},
    };
    for (const Case& c : cases) {
        Chord chord = parseChord(c.symbol);
        EXPECT(chord.root == c.root && chord.quality == c.quality, c.symbol);
        EXPECT(sortedTones(chord) == c.tones, std::string(c.symbol) + " tones");
    }
    // Covers a root with no quality, unknown root letters, an unsupported suffix and a quality
    // with no root. Each must raise std::invalid_argument; an exception of another type would not
    // be caught here.
    for (const char* bad : {"F", "Xm7", "Fsus4", "maj7", "Hm7"}) {
        bool threw = false;
        try {
            parseChord(bad);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        EXPECT(threw, std::string("accepted '") + bad + "'");
    }
    // Comparing vectors checks the order as well as the members. For G7 the ninth is 7 + 2 = 9 and
    // the thirteenth is 7 + 9 = 16, which wraps to 4.
    EXPECT(chordTensions(parseChord("G7")) == std::vector<int>({9, 4}), "G7: A and E");
    EXPECT(chordTensions(parseChord("Dm7")) == std::vector<int>({4}), "Dm7: E only");
}

TEST(eighthsSwingTwoToOne) {
    struct Case {
        int slot;
        double beats;
    };
    // Even slots fall on the beat and odd ones two thirds of the way through it: slot 9 is beat 4
    // plus 2/3, or 14/3. Slots 8 and 9 show that the count carries on past the first four beats.
    const Case cases[] = {{0, 0.0},       {1, 2.0 / 3.0}, {2, 1.0},
                          {3, 5.0 / 3.0}, {8, 4.0},       {9, 14.0 / 3.0}};
    for (const Case& c : cases) {
        // Thirds have no exact binary form, so the positions are compared within a small
        // tolerance.
        EXPECT(std::fabs(slotToBeats(c.slot) - c.beats) < 1e-12, "slot " + std::to_string(c.slot));
    }
    double longEighth = slotToBeats(1) - slotToBeats(0);
    double shortEighth = slotToBeats(2) - slotToBeats(1);
    EXPECT(std::fabs(longEighth / shortEighth - 2.0) < 1e-12, "long-short is 2:1");
}

TEST(iiVIVoicingsAlternateShapesAndMoveLittle) {
    std::vector<Chord> twoFiveOne = {parseChord("Dm7"), parseChord("G7"), parseChord("Cmaj7")};
    std::vector<std::vector<int>> voicings = voiceProgression(twoFiveOne);
    EXPECT(voicings.size() == 3, "one voicing a chord");
    for (size_t i = 1; i < voicings.size(); ++i) {
        for (size_t voice = 0; voice < voicings[i].size(); ++voice) {
            // Voices are paired by index, lowest first. From F A C E to F A B E only the third
            // voice moves, by one semitone; going on to E G B D the moves are 1, 2, 0 and 2.
            EXPECT(std::abs(voicings[i][voice] - voicings[i - 1][voice]) <= 2,
                   "each voice moves a step at most into chord " + std::to_string(i));
        }
    }
    // Through a ii-V-I the bottom voice alternates between the third and the seventh, as in
    // Dm7 (F A C E), G7 (F A B E), Cmaj7 (E G B D).
    for (size_t i = 0; i < voicings.size(); ++i) {
        std::vector<int> tones = chordTones(twoFiveOne[i]);
        int bottom = pitchClassOf(voicings[i].front());
        // For Dm7, G7 and Cmaj7 the bottom notes F, F and E make this true, false, true, so
        // comparing neighbours is enough to prove the alternation.
        bool fromThird = bottom == tones[1];
        EXPECT(fromThird || bottom == tones[3], "bottom voice is the third or the seventh");
        if (i > 0) {
            std::vector<int> previousTones = chordTones(twoFiveOne[i - 1]);
            bool previousFromThird = pitchClassOf(voicings[i - 1].front()) == previousTones[1];
            EXPECT(fromThird != previousFromThird,
                   "shapes alternate at chord " + std::to_string(i));
        }
    }
}

TEST(tuneVoicingsAreRootlessAndLeadSmoothlyRoundTheLoop) {
    const Tune& tune = backgroundTune();
    std::vector<const ChordChange*> changes = allChanges(tune);
    for (size_t i = 0; i < changes.size(); ++i) {
        const ChordChange& change = *changes[i];
        const std::vector<int>& v = change.voicing;
        std::vector<int> tones = chordTones(change.chord);
        std::vector<int> tensions = chordTensions(change.chord);
        EXPECT(v.size() == 4 && std::is_sorted(v.begin(), v.end()), "four notes, low to high");
        // With the notes in ascending order, checking the two ends bounds the inner voices too.
        EXPECT(v.front() >= noteFromName("E3") && v.back() <= noteFromName("C5"), "comping range");
        std::vector<int> classes;
        for (int note : v) {
            classes.push_back(pitchClassOf(note));
            EXPECT(contains(tones, pitchClassOf(note)) || contains(tensions, pitchClassOf(note)),
                   "chord tone or tension in chord " + std::to_string(i));
        }
        // The third and seventh tell the chord qualities apart, so a voicing that lacks either
        // could be heard as another chord.
        EXPECT(contains(classes, tones[1]) && contains(classes, tones[3]),
               "third and seventh present in chord " + std::to_string(i));
        EXPECT(!contains(classes, tones[0]), "rootless: the bass has the root");
        // The modulo pairs the last chord with the first, because the tune repeats and that join
        // must be as smooth as the others.
        const std::vector<int>& next = changes[(i + 1) % changes.size()]->voicing;
        for (size_t voice = 0; voice < v.size(); ++voice) {
            EXPECT(std::abs(next[voice] - v[voice]) <= 5,
                   "no voice leaps more than a fourth after chord " + std::to_string(i));
        }
    }
}

TEST(walkingBassFollowsTheChords) {
    const Tune& tune = backgroundTune();
    // Three parallel lists with one entry per bass note. Flattening the bars lets the later checks
    // compare notes across bar lines.
    std::vector<int> line;
    std::vector<const Chord*> under;
    std::vector<bool> onChange;
    for (const Bar& bar : tune.bars) {
        // The second loop works out bar and slot from the note's index alone, which is right only
        // if each bar holds exactly one note per beat, in order.
        EXPECT(bar.bass.size() == static_cast<size_t>(BEATS_PER_BAR), "a note every beat");
        for (const Note& note : bar.bass) {
            EXPECT(note.slot % SLOTS_PER_BEAT == 0, "bass plays on the beat");
            const ChordChange& change = chordAt(bar, note.slot);
            line.push_back(note.midi);
            under.push_back(&change.chord);
            // True only when the chord begins on this very note, not when it is still sounding
            // from an earlier slot.
            onChange.push_back(change.slot == note.slot);
        }
    }
    for (size_t i = 0; i < line.size(); ++i) {
        size_t bar = i / BEATS_PER_BAR;
        int slot = static_cast<int>(i % BEATS_PER_BAR) * SLOTS_PER_BEAT;
        int pitchClass = pitchClassOf(line[i]);
        int next = line[(i + 1) % line.size()]; // the last note leads back to the first
        EXPECT(line[i] >= noteFromName("E1") && line[i] <= noteFromName("G3"),
               "upright range at " + where(bar, slot));
        if (onChange[i]) {
            EXPECT(pitchClass == under[i]->root,
                   "root on each chord change at " + where(bar, slot));
        } else {
            // A note outside the chord is allowed as an approach note, if it lies within two
            // semitones of the note it leads to.
            EXPECT(contains(chordTones(*under[i]), pitchClass) || std::abs(next - line[i]) <= 2,
                   "chord tone or step into the next note at " + where(bar, slot));
        }
        // Nine semitones is a major sixth. With the next check, each move must be from 1 to 9
        // semitones, so neither a repeated note nor an octave leap passes.
        EXPECT(std::abs(next - line[i]) <= 9, "no leap beyond a sixth at " + where(bar, slot));
        EXPECT(next != line[i], "the line keeps walking at " + where(bar, slot));
    }
}

TEST(melodyLandsOnChordTonesOnTheBeat) {
    const Tune& tune = backgroundTune();
    for (size_t bar = 0; bar < tune.bars.size(); ++bar) {
        // Holds the first free slot of the bar. A note at slot 2 lasting 3 slots sets it to 5, so
        // the next may start at 5 but not at 4. The notes must therefore be stored in time order.
        int end = 0;
        for (const Note& note : tune.bars[bar].melody) {
            EXPECT(note.slot >= end, "notes do not overlap in " + where(bar, note.slot));
            end = note.slot + note.lengthSlots;
            EXPECT(end <= SLOTS_PER_BAR, "note stays in its bar at " + where(bar, note.slot));
            EXPECT(note.midi >= noteFromName("F4") && note.midi <= noteFromName("C6"),
                   "vibraphone range at " + where(bar, note.slot));
            // Notes between the beats are not held to the chord, which leaves room for passing
            // notes.
            if (note.slot % SLOTS_PER_BEAT == 0) {
                const Chord& chord = chordAt(tune.bars[bar], note.slot).chord;
                int pitchClass = pitchClassOf(note.midi);
                EXPECT(contains(chordTones(chord), pitchClass) ||
                           contains(chordTensions(chord), pitchClass),
                       "consonant on the beat at " + where(bar, note.slot));
            }
        }
    }
}

TEST(lastBarClearsTheWayBackToTheTop) {
    const Tune& tune = backgroundTune();
    const Bar& last = tune.bars.back();
    const int lastSlot = SLOTS_PER_BAR - 1;
    for (const std::vector<Note>* part : {&last.bass, &last.melody, &last.comping}) {
        for (const Note& note : *part) {
            // A note may end exactly where the last slot begins: in a bar of eight slots, one at
            // slot 6 may last one slot but not two.
            EXPECT(note.slot + note.lengthSlots <= lastSlot, "no note held into the last eighth");
        }
    }
    // The rest is part of the pattern itself, so any other bar that shares this pattern is silent
    // on its last eighth too.
    const DrumPattern& drums = drumPatternOf(tune, last);
    for (const std::string* line : {&drums.ride, &drums.hiHat, &drums.kick, &drums.snare}) {
        EXPECT(drumVelocity((*line)[lastSlot]) == 0.0, "nothing struck on the last eighth");
    }
}

TEST(drumPatternsKeepTime) {
    const Tune& tune = backgroundTune();
    // Goes through the tune's list of patterns rather than its bars, so a pattern is checked even
    // if no bar uses it.
    for (const DrumPattern& pattern : tune.drumPatterns) {
        for (const std::string* line :
             {&pattern.ride, &pattern.hiHat, &pattern.kick, &pattern.snare}) {
            EXPECT(line->size() == static_cast<size_t>(SLOTS_PER_BAR),
                   pattern.name + " line length");
            EXPECT(line->find_first_not_of(".oxX") == std::string::npos, pattern.name + " symbols");
        }
        for (int beat = 0; beat < BEATS_PER_BAR; ++beat) {
            EXPECT(drumVelocity(pattern.ride[static_cast<size_t>(beat * SLOTS_PER_BEAT)]) > 0.0,
                   pattern.name + ": the ride plays every beat");
        }
        // With two slots a beat counted from zero, slots 2 and 6 are the second and fourth beats.
        EXPECT(drumVelocity(pattern.hiHat[2]) > 0.0 && drumVelocity(pattern.hiHat[6]) > 0.0,
               pattern.name + ": hi-hat on two and four");
    }
    // Only the order of the accents and the silence of '.' are fixed, so the exact loudness values
    // can be tuned freely.
    EXPECT(drumVelocity('X') > drumVelocity('x') && drumVelocity('x') > drumVelocity('o') &&
               drumVelocity('o') > 0.0 && drumVelocity('.') == 0.0,
           "velocity symbols are ordered");
}

TEST(loopLengthSuitsTheGame) {
    const Tune& tune = backgroundTune();
    double seconds = static_cast<double>(loopFrames(tune)) / SAMPLE_RATE;
    EXPECT(seconds >= 32.0 && seconds <= 48.0, "between 32 and 48 seconds");
    double framesPerBeat = SAMPLE_RATE * 60.0 / tune.beatsPerMinute;
    // The comparison is exact on purpose. At 48000 frames a second, for example, 120 beats a
    // minute gives 24000 frames a beat and passes, while 110 gives about 26181.8 and fails. A
    // change of tempo or sample rate must keep this whole.
    EXPECT(framesPerBeat == std::floor(framesPerBeat),
           "a whole number of frames a beat keeps beat-locked modulation continuous at the joint");
}
