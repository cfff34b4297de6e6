/*
 * Holds the tune as compact text and turns it into timed notes, chords and drum patterns. Each bar
 * is parsed and checked on its own first; the piano voicings are chosen afterwards, because the
 * best choice depends on the whole chord sequence and on its return to the start. Mistakes in the
 * text that the parsers detect surface as exceptions while the tune is built. The finished tune is
 * made once and shared by reference.
 */
#include "score.h"

#include "pitch.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace sg {

namespace {

constexpr double TEMPO_BPM = 105.0; // 25200 samples a beat at 44.1 kHz: the loop lands on a sample

// Interval shapes above the root (semitones). Shape A starts on the third, shape B on the
// seventh; alternating them is what keeps the comping hand still through ii-V-I changes.
struct VoicingShapes {
    // Neither shape contains the root, which is left to the bass. The dominant shapes replace the
    // fifth with the thirteenth: over C7, {4, 9, 10, 14} gives E, A, Bb, D.
    std::vector<int> a;
    std::vector<int> b;
};
const std::map<ChordQuality, VoicingShapes> VOICING_SHAPES = {
    {ChordQuality::MAJOR_SEVENTH, {{4, 7, 11, 14}, {11, 14, 16, 19}}},
    {ChordQuality::MINOR_SEVENTH, {{3, 7, 10, 14}, {10, 14, 15, 19}}},
    {ChordQuality::DOMINANT_SEVENTH, {{4, 9, 10, 14}, {10, 14, 16, 21}}},
};
// The lowest voice stays between E3 and Eb4: under the vibes, above the bass.
constexpr int VOICING_LOWEST = 52;
// Exclusive: 52 to 63 are twelve neighbouring notes, so every pitch class occurs exactly once and
// each shape yields exactly one candidate.
constexpr int VOICING_LOWEST_LIMIT = 64;

// A ninth is 14 semitones and a thirteenth 21; both are stored folded into one octave.
constexpr int NINTH = 2;
constexpr int THIRTEENTH = 9;

constexpr double SOFT_HIT = 0.45;
constexpr double NORMAL_HIT = 0.7;
constexpr double ACCENT_HIT = 1.0;

// Each token is start slot/length in eighths, so "0/2 3/2" strikes on slots 0 and 3. Unlike in the
// melody text, the first number is a position, and gaps need no rest.
const std::map<std::string, std::string> COMP_RHYTHMS = {
    {"charleston", "0/2 3/2"}, // beat one, then the swung "and" of two
    {"push", "1/1 4/3"},       // off the beat, then a long beat three
    {"lay", "0/3 6/1"},        {"float", "3/3"},
    {"dance", "0/1 2/1 5/2"},  {"split", "0/2 4/2"}, // one hit for each chord of a two-chord bar
    {"stop", "0/2 3/1"},                             // last bar: clear the way back to the top
};

// Eight characters a line, two to a beat: the hi-hat's slots 2 and 6 are beats two and four. The
// index of a character is its slot, so a longer line would spill into the next bar.
const std::vector<DrumPattern> DRUM_PATTERNS = {
    // name     ride        hi-hat      kick        snare
    {"time", "x.Xxx.Xx", "..x...x.", "o.o.o.o.", "........"},
    {"ghost", "x.Xxx.Xx", "..x...x.", "o.o.o.o.", ".....o.."},
    {"drop", "x.Xxx.Xx", "..x...x.", "o.o..xo.", "...o...o"},
    // The last bar leaves out the final skip note so nothing is struck just before the top.
    {"turn", "x.Xxx.X.", "..x...x.", "o.o.o.o.", "...o..x."},
};

// One row of the tune as written, before parsing. The comping and drums columns hold names that
// are looked up in the tables above.
struct BarText {
    const char* chords;
    const char* bass; // one note a beat; a trailing ' makes it short
    const char* melody;
    const char* comping;
    const char* drums;
};

// Sixteen bars in F: I-vi-ii-V, iii-VI-ii-V, a ii-V to the IV, a backdoor ii-V to iii, and a
// iii-VI-ii-V turnaround whose C7 leads back to the top. Melody lengths are in eighths.
const std::vector<BarText> TUNE_TEXT = {
    // chords      bass                   melody (note/eighths)               comp          drums
    {"Fmaj7", "F2 A2 C3 C#3", "E5/3 C5/1 A4/2 -/2", "charleston", "time"},
    {"Dm7", "D3 C3 A2 Ab2", "-/1 D5/1 F5/2 E5/1 D5/1 C5/2", "push", "time"},
    {"Gm7", "G2 A2 Bb2 B2", "Bb4/4 A4/1 Bb4/1 D5/2", "lay", "ghost"},
    {"C7", "C3 G2 E2 G#2", "E5/3 D5/1 Bb4/2 -/2", "charleston", "time"},
    {"Am7", "A2 C3 E3 Eb3", "-/1 C5/1 E5/1 G5/1 A5/2 G5/2", "float", "time"},
    {"D7", "D3 C3 A2 F#2", "F#5/3 E5/1 D5/2 C5/2", "dance", "ghost"},
    {"Gm7", "G2 F2 D2 Db2", "Bb4/2 D5/1 F5/3 -/2", "charleston", "time"},
    {"C7", "C2 E2 G2 B2", "G5/3 E5/1 Bb4/2 -/2", "push", "drop"},
    {"Cm7", "C3 Bb2 G2 Gb2", "Eb5/3 D5/1 C5/2 Bb4/2", "charleston", "time"},
    {"F7", "F2 A2 C3 B2", "A4/2 C5/1 Eb5/3 D5/2", "lay", "ghost"},
    {"Bbmaj7", "Bb2 D3 C3 B2", "D5/4 C5/1 D5/1 F5/2", "float", "time"},
    {"Bbm7 Eb7", "Bb2 Db3 Eb3 Bb2", "Db5/2 F5/2 G5/2 F5/1 Db5/1", "split", "ghost"},
    {"Am7", "A2 G2 E2 Eb2", "C5/3 B4/1 A4/2 E5/2", "charleston", "time"},
    {"D7", "D2 F#2 A2 Ab2", "F#5/2 E5/1 C5/3 A4/2", "dance", "ghost"},
    {"Gm7", "G2 Bb2 D3 Db3", "Bb4/2 D5/1 F5/1 A5/2 G5/2", "push", "drop"},
    {"C7", "C3 Bb2 G2 E2'", "G5/3 E5/1 D5/2 -/2", "stop", "turn"},
};

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// "E5/3" or "-/2" (a rest); returns false for a rest.
bool parseTimedToken(const std::string& token, int& midi, int& length) {
    // The length is stored before a rest is recognised, because the caller has to move on by it
    // either way; midi is left untouched for a rest.
    size_t slash = token.find('/');
    if (slash == std::string::npos) {
        throw std::invalid_argument("missing length in '" + token + "'");
    }
    length = std::stoi(token.substr(slash + 1));
    std::string pitch = token.substr(0, slash);
    if (pitch == "-") {
        return false;
    }
    midi = noteFromName(pitch);
    return true;
}

// Notes follow each other without stated positions: the start of each is the sum of the lengths
// before it. "E5/3 C5/1 A4/2 -/2" gives notes on slots 0, 3 and 4, and the rest brings the count
// to 8.
std::vector<Note> parseSequence(const std::string& text) {
    std::vector<Note> notes;
    int slot = 0;
    for (const std::string& token : splitWords(text)) {
        int midi = 0;
        int length = 0;
        if (parseTimedToken(token, midi, length)) {
            notes.push_back({slot, length, midi});
        }
        slot += length;
    }
    // The sum must be exact. Slots restart in every bar, so a long bar would sound over the next
    // one and a short one would leave a hole.
    if (slot != SLOTS_PER_BAR) {
        throw std::invalid_argument("bar '" + text + "' does not fill the bar");
    }
    return notes;
}

// Notes fall on slots 0, 2, 4 and 6. A trailing ' cuts the length to one slot but not the step to
// the next note, so the E2' that ends the tune leaves the last eighth free.
std::vector<Note> parseWalk(const std::string& text) {
    std::vector<Note> notes;
    int slot = 0;
    for (std::string token : splitWords(text)) {
        int length = SLOTS_PER_BEAT;
        if (!token.empty() && token.back() == '\'') {
            token.pop_back();
            length = 1;
        }
        notes.push_back({slot, length, noteFromName(token)});
        slot += SLOTS_PER_BEAT;
    }
    if (slot != SLOTS_PER_BAR) {
        throw std::invalid_argument("bass line '" + text + "' needs a note a beat");
    }
    return notes;
}

// Expands a named rhythm into hits. The midi field stays 0 because the notes come from the chord
// sounding at that slot.
std::vector<Note> parseComping(const std::string& name) {
    auto found = COMP_RHYTHMS.find(name);
    if (found == COMP_RHYTHMS.end()) {
        throw std::invalid_argument("unknown comping rhythm '" + name + "'");
    }
    std::vector<Note> hits;
    for (const std::string& token : splitWords(found->second)) {
        size_t slash = token.find('/');
        hits.push_back({std::stoi(token.substr(0, slash)), std::stoi(token.substr(slash + 1)), 0});
    }
    return hits;
}

// Works in two passes: the first parses the bars and collects their chords in one flat list, the
// second deals the chosen voicings back out.
Tune buildTune() {
    Tune tune;
    tune.beatsPerMinute = TEMPO_BPM;
    tune.drumPatterns = DRUM_PATTERNS;
    std::vector<Chord> progression;
    for (const BarText& text : TUNE_TEXT) {
        Bar bar;
        std::vector<std::string> symbols = splitWords(text.chords);
        // Chords share the bar equally: one gets all 8 slots, while "Bbm7 Eb7" gets 4 each, with
        // Eb7 starting on slot 4.
        int span = SLOTS_PER_BAR / static_cast<int>(symbols.size());
        for (size_t i = 0; i < symbols.size(); ++i) {
            ChordChange change;
            change.slot = static_cast<int>(i) * span;
            change.chord = parseChord(symbols[i]);
            progression.push_back(change.chord);
            bar.chords.push_back(change);
        }
        bar.bass = parseWalk(text.bass);
        bar.melody = parseSequence(text.melody);
        bar.comping = parseComping(text.comping);
        bar.drums = text.drums;
        drumPatternOf(tune, bar); // fails early on an unknown pattern name
        tune.bars.push_back(bar);
    }
    std::vector<std::vector<int>> voicings = voiceProgression(progression);
    // Runs through the bars in the order in which progression was filled, so voicing n belongs to
    // chord n. Any change to one loop's order must be made in the other.
    size_t next = 0;
    for (Bar& bar : tune.bars) {
        for (ChordChange& change : bar.chords) {
            change.voicing = voicings[next++];
        }
    }
    return tune;
}

} // namespace

Chord parseChord(const std::string& symbol) {
    // The order matters, since all three endings finish in "7". If the bare "7" came first, "Dm7"
    // would leave the root "Dm", which pitchClassFromName rejects.
    static const std::vector<std::pair<std::string, ChordQuality>> SUFFIXES = {
        {"maj7", ChordQuality::MAJOR_SEVENTH},
        {"m7", ChordQuality::MINOR_SEVENTH},
        {"7", ChordQuality::DOMINANT_SEVENTH},
    };
    for (const auto& [suffix, quality] : SUFFIXES) {
        // Strictly longer, so that a root remains; this also keeps the subtraction in the next
        // condition from wrapping below zero.
        if (symbol.size() > suffix.size() &&
            symbol.compare(symbol.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::string root = symbol.substr(0, symbol.size() - suffix.size());
            return {pitchClassFromName(root), quality};
        }
    }
    throw std::invalid_argument("unknown chord symbol '" + symbol + "'");
}

// Tones keep the order root, third, fifth, seventh but are wrapped into one octave, so they need
// not ascend: Bbm7 has root 10 and gives 10, 1, 5, 8.
std::vector<int> chordTones(const Chord& chord) {
    static const std::map<ChordQuality, std::vector<int>> INTERVALS = {
        {ChordQuality::MAJOR_SEVENTH, {0, 4, 7, 11}},
        {ChordQuality::MINOR_SEVENTH, {0, 3, 7, 10}},
        {ChordQuality::DOMINANT_SEVENTH, {0, 4, 7, 10}},
    };
    std::vector<int> tones;
    for (int interval : INTERVALS.at(chord.quality)) {
        tones.push_back(pitchClassOf(chord.root + interval));
    }
    return tones;
}

std::vector<int> chordTensions(const Chord& chord) {
    std::vector<int> tensions = {pitchClassOf(chord.root + NINTH)};
    if (chord.quality == ChordQuality::DOMINANT_SEVENTH) {
        tensions.push_back(pitchClassOf(chord.root + THIRTEENTH));
    }
    return tensions;
}

// An off-beat slot lands two thirds into its beat: slot 3 is 1.667 rather than 1.5, and slot 8 is
// exactly 4, the start of the second bar.
double slotToBeats(int absoluteSlot) {
    int beat = absoluteSlot / SLOTS_PER_BEAT;
    bool offBeat = absoluteSlot % SLOTS_PER_BEAT != 0;
    return beat + (offBeat ? SWING_LONG_SHARE : 0.0);
}

// Any character without a case of its own counts as silence, not only '.'.
double drumVelocity(char symbol) {
    switch (symbol) {
    case 'o':
        return SOFT_HIT;
    case 'x':
        return NORMAL_HIT;
    case 'X':
        return ACCENT_HIT;
    default:
        return 0.0;
    }
}

// Returns the last change at or before the slot. This relies on the bar having at least one chord
// and on its changes being in ascending order. In a bar with changes on 0 and 4, slot 3 still gets
// the first chord. The reference points into the bar.
const ChordChange& chordAt(const Bar& bar, int slot) {
    const ChordChange* current = &bar.chords.front();
    for (const ChordChange& change : bar.chords) {
        if (change.slot <= slot) {
            current = &change;
        }
    }
    return *current;
}

// Looks the name up in the tune's own patterns and returns a reference into them, so the tune must
// outlive the result.
const DrumPattern& drumPatternOf(const Tune& tune, const Bar& bar) {
    for (const DrumPattern& pattern : tune.drumPatterns) {
        if (pattern.name == bar.drums) {
            return pattern;
        }
    }
    throw std::invalid_argument("unknown drum pattern '" + bar.drums + "'");
}

// Finds the place for each shape by matching the pitch class of its lowest voice. Dm7 in shape A
// must start on F, which is 53 in this range, giving 53, 57, 60, 64; shape B starts on C and gives
// 60, 64, 65, 69.
std::vector<std::vector<int>> voicingCandidates(const Chord& chord) {
    const VoicingShapes& shapes = VOICING_SHAPES.at(chord.quality);
    std::vector<std::vector<int>> candidates;
    for (const std::vector<int>* shape : {&shapes.a, &shapes.b}) {
        for (int base = VOICING_LOWEST; base < VOICING_LOWEST_LIMIT; ++base) {
            if (pitchClassOf(base) != pitchClassOf(chord.root + shape->front())) {
                continue;
            }
            std::vector<int> voicing;
            for (int interval : *shape) {
                // Shapes count from the root, so the first interval is taken off to put the lowest
                // voice exactly on base.
                voicing.push_back(base - shape->front() + interval);
            }
            candidates.push_back(voicing);
        }
    }
    return candidates;
}

// Voices are paired by position from the bottom. From Dm7 at 53, 57, 60, 64 to Gm7 at 53, 57, 58,
// 62 costs 0 + 0 + 2 + 2 = 4; Gm7 at 58, 62, 65, 69 would cost 20.
int voiceMovement(const std::vector<int>& from, const std::vector<int>& to) {
    int total = 0;
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
        total += std::abs(from[i] - to[i]);
    }
    return total;
}

std::vector<std::vector<int>> voiceProgression(const std::vector<Chord>& chords) {
    if (chords.empty()) {
        return {};
    }
    std::vector<std::vector<std::vector<int>>> options;
    for (const Chord& chord : chords) {
        options.push_back(voicingCandidates(chord));
    }
    // Shortest path through the candidates, tried once for each choice of the first chord so
    // the way back round the loop is counted too.
    const int unreachable = std::numeric_limits<int>::max();
    int bestTotal = unreachable;
    std::vector<size_t> bestPath;
    // Fixing the first voicing makes the closing step a known cost. For the tune's 17 chords with
    // two candidates each, this takes 2 * 16 * 4 = 128 comparisons instead of trying 2^17 paths.
    for (size_t first = 0; first < options[0].size(); ++first) {
        std::vector<std::vector<int>> cost(chords.size());
        std::vector<std::vector<size_t>> from(chords.size());
        // cost[i][c] is the least movement from the fixed first voicing to candidate c of chord i,
        // and from[i][c] is the candidate before it on that path. Only the fixed start is
        // reachable at chord 0.
        cost[0].assign(options[0].size(), unreachable);
        cost[0][first] = 0;
        from[0].assign(options[0].size(), 0);
        for (size_t i = 1; i < chords.size(); ++i) {
            cost[i].assign(options[i].size(), unreachable);
            from[i].assign(options[i].size(), 0);
            for (size_t to = 0; to < options[i].size(); ++to) {
                for (size_t at = 0; at < options[i - 1].size(); ++at) {
                    // Adding a movement to the largest int would overflow, so candidates that no
                    // path reaches are skipped.
                    if (cost[i - 1][at] == unreachable) {
                        continue;
                    }
                    int step = cost[i - 1][at] + voiceMovement(options[i - 1][at], options[i][to]);
                    // On a tie the earlier candidate stays, so the same chords always give the
                    // same voicings.
                    if (step < cost[i][to]) {
                        cost[i][to] = step;
                        from[i][to] = at;
                    }
                }
            }
        }
        size_t last = chords.size() - 1;
        for (size_t end = 0; end < options[last].size(); ++end) {
            if (cost[last][end] == unreachable) {
                continue;
            }
            // Adds the move from the last chord back to the fixed first one. For a single chord,
            // the only reachable end is the start itself and the total is 0.
            int total = cost[last][end] + voiceMovement(options[last][end], options[0][first]);
            if (total < bestTotal) {
                bestTotal = total;
                bestPath.assign(chords.size(), 0);
                bestPath[last] = end;
                // Follows the links backwards from the best end; this must happen before the next
                // choice of first voicing, as cost and from are rebuilt for it.
                for (size_t i = last; i > 0; --i) {
                    bestPath[i - 1] = from[i][bestPath[i]];
                }
            }
        }
    }
    std::vector<std::vector<int>> voicings;
    for (size_t i = 0; i < chords.size(); ++i) {
        voicings.push_back(options[i][bestPath[i]]);
    }
    return voicings;
}

// Built on the first call and kept until the program ends, so references to it stay valid. If
// building throws, the exception reaches the caller and the next call tries again.
const Tune& backgroundTune() {
    static const Tune TUNE = buildTune();
    return TUNE;
}

} // namespace sg
