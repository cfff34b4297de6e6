// Tests of the synthesiser building blocks: pitch names, noise, envelopes, filters, buffers,
// WAV files, the reverb and the tuning of the instruments.
#include "buffer.h"
#include "check.h"
#include "dsp.h"
#include "instruments.h"
#include "pitch.h"
#include "reverb.h"
#include "wav.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sg;

namespace {

// There are 1200 cents to an octave and 100 to a semitone; a positive result means the measured
// pitch is sharp.
double centsBetween(double measuredHz, double expectedHz) {
    return 1200.0 * std::log2(measuredHz / expectedHz);
}

// Fundamental by autocorrelation around the expected period, refined with a parabola.
double measurePitch(const Mono& signal, size_t from, size_t length, double expectedHz) {
    double period = SAMPLE_RATE / expectedHz;
    // Multiplies the signal by a copy of itself shifted by lag. It reads up to from + length - 1 +
    // lag, so the signal must extend past the window by the longest lag tried, which is one more
    // than high.
    auto correlation = [&](size_t lag) {
        double sum = 0.0;
        for (size_t i = from; i < from + length; ++i) {
            sum += signal[i] * signal[i + lag];
        }
        return sum;
    };
    // The range spans just under four semitones either side of the expected pitch. That leaves out
    // half and double the period, where a harmonic or a repeated cycle could win and give an
    // octave error.
    size_t low = static_cast<size_t>(period * 0.8);
    size_t high = static_cast<size_t>(period * 1.25);
    size_t best = low;
    double bestValue = correlation(low);
    for (size_t lag = low + 1; lag <= high; ++lag) {
        double value = correlation(lag);
        if (value > bestValue) {
            bestValue = value;
            best = lag;
        }
    }
    double before = correlation(best - 1);
    double after = correlation(best + 1);
    // Vertex of the parabola through the peak and its two neighbours, as a fraction of a sample.
    // With 8, 10 and 9 it gives 0.5 * -1 / -3, about 0.17, leaning towards the larger neighbour.
    // Whole-sample lags alone would be too coarse to judge cents on high notes.
    double offset = 0.5 * (before - after) / (before - 2.0 * bestValue + after);
    return SAMPLE_RATE / (static_cast<double>(best) + offset);
}

// Steady-state gain of a filter for a sine at the given frequency, in dB.
double responseDb(const std::function<double(double)>& filter, double hz) {
    // The first half second is run through the filter but not measured, so the start-up transient
    // does not count towards the peak.
    const size_t settle = SAMPLE_RATE / 2;
    const size_t measure = SAMPLE_RATE / 2;
    double peak = 0.0;
    for (size_t i = 0; i < settle + measure; ++i) {
        // The sine has amplitude 1, so the largest output seen is the gain itself.
        double out = filter(std::sin(TWO_PI * hz * static_cast<double>(i) / SAMPLE_RATE));
        if (i >= settle) {
            peak = std::max(peak, std::fabs(out));
        }
    }
    return gainToDb(peak);
}

std::string tempPath(const std::string& name) {
    return "/tmp/soundgen_test_" + name;
}

} // namespace

TEST(noteNamesMapToMidiNumbers) {
    struct Case {
        const char* name;
        int midi;
    };
    // Octave numbers change at C, so Cb4 belongs to octave 4 by its letter yet lies one semitone
    // below C4, at 59. C-1 checks a negative octave and the bottom of the range.
    const Case cases[] = {{"C4", 60},  {"A4", 69}, {"Bb2", 46}, {"F#5", 78},
                          {"Cb4", 59}, {"E1", 28}, {"C-1", 0},  {"G#3", 56}};
    for (const Case& c : cases) {
        EXPECT(noteFromName(c.name) == c.midi, c.name);
    }
    // Covers an unknown letter, a missing octave, a missing letter, a bad accidental, trailing
    // text and an empty name.
    for (const char* bad : {"H4", "C", "4", "Cx4", "C4x", ""}) {
        bool threw = false;
        try {
            // Only the exception matters here; any returned number means that the bad name was
            // accepted.
            noteFromName(bad);
        } catch (const std::invalid_argument&) {
            threw = true;
        }
        EXPECT(threw, std::string("accepted '") + bad + "'");
    }
    EXPECT(pitchClassFromName("Eb") == 3, "Eb");
    EXPECT(pitchClassFromName("B#") == 0, "B# wraps to C");
}

TEST(equalTemperamentIsAnchoredOnA440) {
    EXPECT(std::fabs(midiToHz(69) - 440.0) < 1e-9, "A4");
    EXPECT(std::fabs(midiToHz(81) - 880.0) < 1e-9, "an octave doubles");
    EXPECT(std::fabs(midiToHz(60) - 261.6256) < 1e-3, "middle C");
}

TEST(noiseIsRepeatableAndCentred) {
    Rng a(42), b(42), c(43);
    bool differs = false;
    // All three generators advance in step. The equal seeds must agree on every draw, while the
    // third needs to differ just once.
    for (int i = 0; i < 1000; ++i) {
        uint64_t x = a.next();
        EXPECT(x == b.next(), "same seed gives the same stream");
        differs = differs || x != c.next();
    }
    EXPECT(differs, "another seed gives another stream");
    Rng d(7);
    double sum = 0.0, low = 1.0, high = -1.0;
    // Uniform noise on [-1, 1) has a deviation of about 0.577, so the mean of 200000 draws strays
    // by about 0.0013. The limit of 0.01 leaves ample room, and the fixed seed makes the result
    // the same on each run.
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        double x = d.bipolar();
        sum += x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    EXPECT(std::fabs(sum / draws) < 0.01, "bipolar noise has no DC");
    EXPECT(low >= -1.0 && high < 1.0 && low < -0.99 && high > 0.99, "covers [-1, 1)");
}

TEST(envelopeRisesDecaysAndReleasesToZero) {
    const double attack = 0.01, decay = 0.05, sustain = 0.4, release = 0.02;
    Adsr envelope(attack, decay, sustain, release);
    size_t attackFrames = secondsToSamples(attack);
    double level = 0.0;
    for (size_t i = 0; i < attackFrames; ++i) {
        double next = envelope.next();
        EXPECT(next >= level, "attack rises monotonically");
        level = next;
    }
    EXPECT(std::fabs(level - 1.0) < 1e-6, "attack ends at full level");
    // Runs for ten times the decay, 0.5 s, so that what is left above the sustain level fits
    // within the tolerance.
    for (size_t i = 0; i < secondsToSamples(decay * 10); ++i) {
        level = envelope.next();
    }
    EXPECT(std::fabs(level - sustain) < 1e-3, "decay settles at the sustain level");
    envelope.noteOff();
    size_t releaseFrames = secondsToSamples(release);
    for (size_t i = 0; i < releaseFrames; ++i) {
        level = envelope.next();
    }
    // The comparison with zero is exact on purpose: a tiny remainder would still be a step when
    // the note is cut off.
    EXPECT(level == 0.0 && envelope.finished(), "release reaches exactly zero on time");

    // Releasing in the middle of the attack must not jump: it ramps down from where it is.
    Adsr early(attack, decay, sustain, release);
    // Stops halfway up the attack. A release that started from full level would make first larger
    // than last, and one that dropped straight to zero would break the 0.01 limit.
    double last = 0.0;
    for (size_t i = 0; i < attackFrames / 2; ++i) {
        last = early.next();
    }
    early.noteOff();
    double first = early.next();
    EXPECT(first < last && last - first < 0.01, "early release continues smoothly");
}

TEST(filtersPassAndStopWhereDesigned) {
    const double cutoff = 1000.0, q = 0.7071;
    struct Case {
        const char* name;
        // A factory rather than a filter, so each case starts with cleared state and nothing rings
        // over from the one before.
        std::function<std::function<double(double)>()> make;
        double hz;
        double minDb;
        double maxDb;
    };
    // The lambda owns a copy of the filter and is mutable because processing changes the filter's
    // state between samples.
    auto wrap = [](Biquad filter) {
        return [filter](double x) mutable { return filter.process(x); };
    };
    // The stop-band limits follow from second-order slopes. A lowpass or highpass falls 12 dB an
    // octave, about 40 dB at ten times or a tenth of the cutoff, so -35 leaves a margin. The
    // bandpass with q = 2 is about 26 dB down at a tenth of its centre, against a limit of -20.
    const Case cases[] = {
        {"lowpass passes lows", [&] { return wrap(Biquad::lowpass(cutoff, q)); }, 100.0, -0.5, 0.5},
        {"lowpass stops highs", [&] { return wrap(Biquad::lowpass(cutoff, q)); }, 10000.0, -99.0,
         -35.0},
        {"lowpass -3 dB at cutoff", [&] { return wrap(Biquad::lowpass(cutoff, q)); }, cutoff, -3.5,
         -2.5},
        {"highpass stops lows", [&] { return wrap(Biquad::highpass(cutoff, q)); }, 100.0, -99.0,
         -35.0},
        {"highpass passes highs", [&] { return wrap(Biquad::highpass(cutoff, q)); }, 10000.0, -0.5,
         0.5},
        {"bandpass peaks at centre", [&] { return wrap(Biquad::bandpass(cutoff, 2.0)); }, cutoff,
         -0.2, 0.2},
        {"bandpass stops lows", [&] { return wrap(Biquad::bandpass(cutoff, 2.0)); }, 100.0, -99.0,
         -20.0},
        // The state-variable band output peaks at q: +6 dB for q = 2.
        {"sweep band peaks at cutoff",
         [&] {
             // This filter takes its cutoff with every sample; holding it constant lets the
             // steady-state measurement apply.
             return std::function<double(double)>([f = SweepFilter(2.0), cutoff](double x) mutable {
                 return f.process(x, cutoff).bandpass;
             });
         },
         cutoff, 5.8, 6.2},
        {"sweep lowpass stops highs",
         [&] {
             return std::function<double(double)>(
                 [f = SweepFilter(0.7071), cutoff](double x) mutable {
                     return f.process(x, cutoff).lowpass;
                 });
         },
         10000.0, -99.0, -35.0},
        {"one-pole -3 dB at cutoff",
         [&] {
             return std::function<double(double)>(
                 [f = OnePoleLowpass(cutoff)](double x) mutable { return f.process(x); });
         },
         cutoff, -3.6, -2.4},
    };
    for (const Case& c : cases) {
        double db = responseDb(c.make(), c.hz);
        char detail[64];
        std::snprintf(detail, sizeof detail, " (%.2f dB)", db);
        EXPECT(db >= c.minDb && db <= c.maxDb, std::string(c.name) + detail);
    }
}

TEST(dcBlockerRemovesOffsetButKeepsTones) {
    DcBlocker blocker;
    double out = 0.0;
    // One second of constant input gives the blocker time to settle, so only the final output is
    // checked.
    for (int i = 0; i < SAMPLE_RATE; ++i) {
        out = blocker.process(0.5);
    }
    EXPECT(std::fabs(out) < 1e-3, "a constant offset decays away");
    // A fresh blocker, so the offset test leaves no state behind. The lambda holds it by reference
    // and it keeps its state across the whole measurement.
    DcBlocker tone;
    double db = responseDb([&](double x) { return tone.process(x); }, 100.0);
    EXPECT(db > -0.2, "100 Hz passes");
}

TEST(foldingWrapsTailsOntoTheStart) {
    // Ten frames folded to six put frames 6 to 9 onto 0 to 3. Silent frame 7 lands on frame 1, so
    // the 0.1 there survives only if tails are added rather than copied over; right frame 3 tests
    // the same with frame 9.
    StereoBuffer buffer(10);
    buffer.left[8] = 0.5;
    buffer.right[3] = 0.25;
    buffer.left[1] = 0.1;
    foldLoop(buffer, 6);
    EXPECT(buffer.frames() == 6, "truncated to the loop");
    EXPECT(std::fabs(buffer.left[2] - 0.5) < 1e-12, "frame 8 lands on 2");
    EXPECT(std::fabs(buffer.left[1] - 0.1) < 1e-12, "inside the loop untouched");
    EXPECT(std::fabs(buffer.right[3] - 0.25) < 1e-12, "right channel untouched");
}

TEST(fadesReachZeroAndLeaveTheMiddleAlone) {
    StereoBuffer buffer(1000);
    for (size_t i = 0; i < buffer.frames(); ++i) {
        buffer.left[i] = buffer.right[i] = 1.0;
    }
    fadeIn(buffer, 100);
    fadeOut(buffer, 100);
    EXPECT(buffer.left[0] == 0.0 && buffer.right[999] == 0.0, "ends are zero");
    EXPECT(buffer.left[500] == 1.0, "middle untouched");
    bool rising = true;
    // Each sample must be strictly larger than the one before, so a flat stretch or a step back
    // fails.
    for (size_t i = 1; i < 100; ++i) {
        rising = rising && buffer.left[i] > buffer.left[i - 1];
    }
    EXPECT(rising, "fade-in rises smoothly");
}

TEST(mixingPansWithConstantPower) {
    struct Case {
        double pan;
        double left;
        double right;
    };
    // Constant power means that the squares of the two gains add up to 1; at the centre each side
    // gets sqrt(0.5), about 0.707, rather than 0.5.
    const double centre = std::sqrt(0.5);
    const Case cases[] = {{-1.0, 1.0, 0.0}, {0.0, centre, centre}, {1.0, 0.0, 1.0}};
    for (const Case& c : cases) {
        StereoBuffer buffer(4);
        // Starts at the last frame, so this also checks that mixing stops at the end of the buffer
        // instead of growing it or writing past it.
        buffer.mix(Mono{1.0, 1.0}, 3, 1.0, c.pan); // the second sample falls off the end
        EXPECT(std::fabs(buffer.left[3] - c.left) < 1e-9, "left gain");
        EXPECT(std::fabs(buffer.right[3] - c.right) < 1e-9, "right gain");
        EXPECT(buffer.left[2] == 0.0, "nothing before the offset");
    }
    StereoBuffer buffer(8);
    // The only non-zero sample is negative, so the peak has to be taken from absolute values.
    buffer.left[2] = -0.5;
    normalizePeak(buffer, -6.0);
    EXPECT(std::fabs(buffer.peak() - dbToGain(-6.0)) < 1e-12, "normalised to -6 dBFS");
}

TEST(wavRoundTripKeepsSamplesAndHeader) {
    StereoBuffer audio(5);
    audio.left = {0.0, 0.5, -0.5, 1.5, -1.5}; // out-of-range samples are clamped
    audio.right = {0.25, -0.25, 1.0, -1.0, 0.0};
    std::string path = tempPath("roundtrip.wav");
    writeWav(path, audio, SAMPLE_RATE);
    // Opening at the end makes tellg return the file size, here 44 + 20 = 64 bytes.
    std::ifstream raw(path, std::ios::binary | std::ios::ate);
    EXPECT(raw.tellg() == 44 + 5 * 4, "44-byte header plus 4 bytes a frame");
    WavData read = readWav(path);
    EXPECT(read.sampleRate == SAMPLE_RATE && read.channels == 2, "format");
    EXPECT(read.audio.frames() == 5, "frame count");
    // One quantisation step. Rounding on writing loses at most half of it, so the tolerance is
    // loose enough for correct code but catches a scaling error.
    const double lsb = 1.0 / 32767.0;
    const double expectedLeft[] = {0.0, 0.5, -0.5, 1.0, -1.0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT(std::fabs(read.audio.left[i] - expectedLeft[i]) <= lsb, "left sample");
        EXPECT(std::fabs(read.audio.right[i] - audio.right[i]) <= lsb, "right sample");
    }
}

TEST(wavReaderSkipsForeignChunksAndReadsMono) {
    // A mono file with a LIST chunk of odd length before the data, as other tools write them.
    std::string bytes;
    // Builds the file by hand instead of using the writer, so a mistake shared by the writer and
    // the reader cannot hide.
    auto u16 = [&](int v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](long v) {
        u16(static_cast<int>(v & 0xFFFF));
        u16(static_cast<int>(v >> 16));
    };
    bytes += "RIFF";
    // The RIFF size counts everything after itself: the WAVE tag, the format chunk with its
    // header, the LIST header, its 3 bytes and 1 pad byte, then the data header and 4 bytes of
    // samples, 52 in all.
    u32(4 + 24 + 8 + 3 + 1 + 8 + 4);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    bytes += "LIST";
    u32(3);
    // The NUL is the pad byte and is not counted in the size of 3. A reader that ignored padding
    // would look for the next chunk one byte early and never recognise the data tag.
    bytes += std::string("abc") + '\0';
    bytes += "data";
    u32(4);
    u16(16384);
    // Masking gives the two's complement bit pattern 0xC000, which the reader must turn back into
    // -16384, about -0.5.
    u16(-16384 & 0xFFFF);
    std::string path = tempPath("mono.wav");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << bytes;
    WavData read = readWav(path);
    EXPECT(read.channels == 1 && read.sampleRate == 22050, "format");
    EXPECT(read.audio.frames() == 2, "frames");
    EXPECT(std::fabs(read.audio.left[0] - 0.5) < 1e-3 && read.audio.right[0] == read.audio.left[0],
           "mono goes to both channels");
    EXPECT(std::fabs(read.audio.left[1] + 0.5) < 1e-3, "negative sample");
}

TEST(wavReaderRefusesATruncatedFormatChunk) {
    // The format chunk claims 16 bytes but the file ends 4 bytes into it.
    std::string bytes = "RIFF";
    // The explicit length is needed because the literal contains NUL bytes, at the first of which
    // the string would otherwise end.
    bytes += std::string("\x10\0\0\0", 4);
    bytes += "WAVEfmt ";
    bytes += std::string("\x10\0\0\0", 4);
    // Only the format code and the channel count are present. The reader cuts the claimed 16 bytes
    // down to these 4 and must refuse them as too short.
    bytes += std::string("\x01\0\x02\0", 4);
    std::string path = tempPath("short.wav");
    std::ofstream(path, std::ios::binary) << bytes;
    // Stays empty if nothing is thrown, so the search below then fails too.
    std::string error;
    try {
        readWav(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // Reading the missing fields would look past the end of the file.
    EXPECT(error.find("truncated format chunk") != std::string::npos,
           "refused for the right reason, got '" + error + "'");
}

TEST(reverbTailDecaysAndIsStereo) {
    // A single unit sample followed by silence: whatever comes out later is the reverb's own
    // response.
    Mono impulse(secondsToSamples(4.0), 0.0);
    impulse[0] = 1.0;
    StereoBuffer wet = reverberate(impulse, {0.8, 0.4, 1.0});
    double early = 0.0, late = 0.0, middle = 0.0;
    size_t lateStart = secondsToSamples(3.5);
    for (size_t i = 0; i < wet.frames(); ++i) {
        // Squared samples of the left channel are summed into three spans: before 0.5 s, from 3.5
        // s on, and between. As these are energies, a ratio of 1e-6 is 60 dB.
        double energy = wet.left[i] * wet.left[i];
        (i < secondsToSamples(0.5) ? early : (i >= lateStart ? late : middle)) += energy;
    }
    EXPECT(early > 0.0 && middle > 0.0, "the room answers");
    EXPECT(late < early * 1e-6, "the tail has died by 60 dB after 3.5 s");
    double channelDifference = 0.0;
    for (size_t i = 0; i < wet.frames(); ++i) {
        channelDifference += std::fabs(wet.left[i] - wet.right[i]);
    }
    EXPECT(channelDifference > 0.0, "left and right differ");
}

TEST(pitchedInstrumentsAreInTune) {
    struct Case {
        const char* name;
        std::function<Mono(double)> play;
        const char* note;
    };
    // Bass and vibes share this generator by reference, so each note's noise depends on the notes
    // played before it. The fixed seed keeps the whole sequence repeatable, but reordering the
    // cases changes what they draw.
    Rng rng(3);
    auto bass = [&](double hz) { return uprightBassNote(hz, 0.8, 0.8, rng); };
    auto piano = [](double hz) { return electricPianoNote(hz, 0.8, 0.6); };
    auto vibes = [&](double hz) { return vibraphoneNote(hz, 0.8, 0.8, rng); };
    auto brass = [](double hz) { return brassNote(hz, 0.8, 0.8); };
    const Case cases[] = {
        {"bass", bass, "E1"},   {"bass", bass, "C2"},   {"bass", bass, "F2"},
        {"bass", bass, "E3"},   {"bass", bass, "G3"},   {"piano", piano, "A3"},
        {"piano", piano, "E4"}, {"vibes", vibes, "A4"}, {"vibes", vibes, "G5"},
        {"brass", brass, "F4"},
    };
    for (const Case& c : cases) {
        double expected = midiToHz(noteFromName(c.note));
        Mono note = c.play(expected);
        // Measures from 0.2 s to 0.45 s, past the onset and well inside the 0.8 s passed for every
        // note.
        double measured =
            measurePitch(note, secondsToSamples(0.2), secondsToSamples(0.25), expected);
        double cents = centsBetween(measured, expected);
        char detail[96];
        std::snprintf(detail, sizeof detail, "%s %s is %.2f cents off", c.name, c.note, cents);
        // 1.5 cents is a ratio of about 1.00087, or 0.38 Hz at 440 Hz.
        EXPECT(std::fabs(cents) < 1.5, detail);
    }
}

TEST(everyVoiceStartsAndEndsSilentWithinBounds) {
    Rng rng(5);
    const double hold = 0.3;
    RideCymbal ride(9);
    struct Case {
        const char* name;
        Mono sound;
        double minSeconds;
    };
    // Braced initialisers are evaluated in order, so the voices draw from the shared generator in
    // a fixed sequence and every run tests the same sounds.
    const std::vector<Case> cases = {
        {"bass", uprightBassNote(110.0, hold, 1.0, rng), hold},
        {"piano", electricPianoNote(440.0, hold, 1.0), hold},
        {"vibes", vibraphoneNote(660.0, hold, 1.0, rng), hold},
        {"chime", chimeNote(1000.0, 0.2, 1.0), 0.2},
        {"brass", brassNote(440.0, hold, 1.0), hold},
        {"ride", ride.stroke(1), 1.0},
        {"kick", kickDrum(1.0), 0.2},
        {"hi-hat", hiHatFoot(1.0, rng), 0.03},
        {"brush tap", brushTap(1.0, rng), 0.1},
        {"brush sweep", brushSweep(1.0, 1.0, rng), 1.0},
    };
    for (const Case& c : cases) {
        const Mono& s = c.sound;
        EXPECT(static_cast<double>(s.size()) >= c.minSeconds * SAMPLE_RATE,
               std::string(c.name) + " long enough");
        EXPECT(std::fabs(s.front()) < 0.01, std::string(c.name) + " starts silent");
        EXPECT(std::fabs(s.back()) < 1e-3, std::string(c.name) + " ends silent");
        double peak = 0.0;
        bool finite = true;
        for (double x : s) {
            // A NaN never compares as larger, so std::max would skip it and leave the peak looking
            // normal; that is why finiteness is tracked separately.
            peak = std::max(peak, std::fabs(x));
            finite = finite && std::isfinite(x);
        }
        EXPECT(finite && peak > 0.01 && peak < 2.0, std::string(c.name) + " has a sane level");
    }
}
