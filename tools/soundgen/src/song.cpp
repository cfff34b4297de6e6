/*
 * Plays a tune into a stereo buffer that can be repeated without a gap. Each part is synthesised
 * at its swung positions with small seeded variations, then added to a shared mix and, at its own
 * level, to a shared mono reverb send. Once all parts are in, the reverb is added, the ringing
 * past the last bar is folded back into the loop, and the result is faded at its edges and
 * normalised. Fixed seeds keep the variations the same from run to run.
 */
#include "song.h"

#include "dsp.h"
#include "instruments.h"
#include "pitch.h"
#include "reverb.h"

#include <cmath>
#include <functional>

namespace sg {

namespace {

constexpr double SECONDS_PER_MINUTE = 60.0;
// The downbeat comes a hair after the loop start so the edge fade never touches an attack.
constexpr double LEAD_SECONDS = 0.012;
// Room for notes, cymbals and reverb ringing past the last bar before they are folded back.
constexpr double TAIL_SECONDS = 4.0;

// Small, fixed-seed timing and level variations so the band does not sound quantised.
constexpr double TIMING_JITTER_SECONDS = 0.003;
constexpr double VELOCITY_JITTER = 0.06;

// Each part has a seed of its own, so editing one part leaves the random variations of the others
// unchanged. The reverb send is taken after the gain: the bass contributes 2.1 * 0.08 = 0.168.
struct TrackSettings {
    double gain;
    double pan;
    double reverbSend;
    uint64_t seed;
};
const TrackSettings BASS = {2.1, 0.0, 0.08, 0xB455};
const TrackSettings PIANO = {0.12, -0.2, 0.3, 0x9A40};
const TrackSettings VIBES = {0.22, 0.3, 0.45, 0x71BE};
const TrackSettings RIDE = {0.25, 0.35, 0.15, 0x41DE};
const TrackSettings HI_HAT = {0.28, -0.35, 0.1, 0x4A77};
const TrackSettings KICK = {0.2, 0.0, 0.03, 0x0C1C};
const TrackSettings SNARE = {0.34, -0.15, 0.2, 0x54A2};
const TrackSettings BRUSH = {0.09, -0.1, 0.1, 0xB125};

constexpr double BASS_VELOCITY = 0.85;
constexpr double PIANO_VELOCITY = 0.6;
constexpr double MELODY_VELOCITY = 0.8;
constexpr double BRUSH_VELOCITY = 1.0;
// Fraction of its written length each note is actually held.
constexpr double BASS_LEGATO = 0.92;
constexpr double PIANO_LEGATO = 0.85;
constexpr double VIBES_LEGATO = 0.92;
// The piano rolls its chords very slightly, bottom to top.
constexpr double PIANO_ROLL_SECONDS = 0.004;
// Suitcase-style auto-pan and vibraphone motor, both locked to the beat so that an integer
// number of cycles fits the loop and the modulation is continuous across the joint.
constexpr double PIANO_AUTOPAN_CYCLES_PER_BEAT = 0.5;
// Over the tune's 64 beats the auto-pan completes 32 cycles and the vibes motor 192. A rate that
// gave a fraction here would make the modulation jump at the loop.
constexpr double PIANO_AUTOPAN_DEPTH = 0.35;
constexpr double VIBES_MOTOR_CYCLES_PER_BEAT = 3.0;
constexpr double VIBES_MOTOR_DEPTH = 0.3;
constexpr int BRUSH_SWEEPS_PER_BAR = 2;

// Wet is 1.0 because the amount of reverb is already set by each track's send.
const ReverbSettings ROOM = {0.8, 0.4, 1.0};

// Good for one performance: the parts are added to mix and send, which are never cleared. It keeps
// only a reference to the tune, which must stay alive meanwhile.
class Performance {
  public:
    explicit Performance(const Tune& tune)
        : tune(tune), secondsPerBeat(SECONDS_PER_MINUTE / tune.beatsPerMinute),
          loop(loopFrames(tune)), totalFrames(loop + secondsToSamples(TAIL_SECONDS)),
          mix(totalFrames), send(totalFrames, 0.0) {}

    // The order is essential. Every part must be in the send before the reverb runs, the reverb
    // tail must be in the mix before folding, and the peak is set last so that it holds for the
    // finished loop.
    StereoBuffer perform() {
        playBass();
        playPiano();
        playVibes();
        playDrums();
        mix.mix(reverberate(send, ROOM), 0, 1.0);
        foldLoop(mix, loop);
        fadeIn(mix, secondsToSamples(SONG_EDGE_FADE_SECONDS));
        fadeOut(mix, secondsToSamples(SONG_EDGE_FADE_SECONDS));
        normalizePeak(mix, SONG_PEAK_DB);
        return mix;
    }

  private:
    const Tune& tune;
    // Members are initialised in the order declared here, whatever the constructor's list says.
    // The sizes of mix and send depend on totalFrames, and that on loop, so these fields must not
    // be reordered.
    double secondsPerBeat;
    size_t loop;
    size_t totalFrames;
    StereoBuffer mix;
    Mono send;

    // Slots past the end of the bar run on into the next. Bar 1, slot 3 is slot 11 of the tune, or
    // 5.667 beats, which at 105 BPM is 3.238 s plus the lead.
    double slotSeconds(int bar, int slot) const {
        return LEAD_SECONDS + slotToBeats(bar * SLOTS_PER_BAR + slot) * secondsPerBeat;
    }

    // Measured between two swung positions, so the same written length differs with its start: one
    // slot lasts 0.381 s on the beat and 0.190 s off it.
    double lengthSeconds(int bar, const Note& note) const {
        return slotSeconds(bar, note.slot + note.lengthSlots) - slotSeconds(bar, note.slot);
    }

    // The lead of 12 ms is larger than the 3 ms of jitter, so with bipolar() between -1 and 1 even
    // the first note stays after frame 0.
    size_t humanFrame(double seconds, Rng& rng) const {
        return secondsToSamples(seconds + TIMING_JITTER_SECONDS * rng.bipolar());
    }

    static double humanVelocity(double velocity, Rng& rng) {
        return velocity * (1.0 + VELOCITY_JITTER * rng.bipolar());
    }

    double beatPhase(size_t frame, double cyclesPerBeat) const {
        return TWO_PI * cyclesPerBeat * static_cast<double>(frame) / SAMPLE_RATE / secondsPerBeat;
    }

    // Adds a sound (or a whole track, at frame 0) to the mix and its share to the reverb.
    void place(const Mono& sound, size_t frame, const TrackSettings& settings) {
        mix.mix(sound, frame, settings.gain, settings.pan);
        addInto(send, sound, frame, settings.gain * settings.reverbSend);
    }

    using Voice = std::function<Mono(double hz, double holdSeconds, double velocity, Rng& rng)>;

    // One part of every bar played by one voice into a track of its own.
    Mono playLine(std::vector<Note> Bar::*part, double legato, double velocity, Rng& rng,
                  const Voice& voice) const {
        // As long as the mix, tail included, so the last notes can ring on past the loop end.
        Mono track(totalFrames, 0.0);
        for (size_t bar = 0; bar < tune.bars.size(); ++bar) {
            int barIndex = static_cast<int>(bar);
            for (const Note& note : tune.bars[bar].*part) {
                // Timing, velocity and the voice all draw from the same generator. Reordering the
                // draws, or adding one, changes every later note of the part.
                size_t at = humanFrame(slotSeconds(barIndex, note.slot), rng);
                double hold = lengthSeconds(barIndex, note) * legato;
                double played = humanVelocity(velocity, rng);
                addInto(track, voice(midiToHz(note.midi), hold, played, rng), at, 1.0);
            }
        }
        return track;
    }

    void playBass() {
        Rng rng(BASS.seed);
        place(playLine(&Bar::bass, BASS_LEGATO, BASS_VELOCITY, rng, uprightBassNote), 0, BASS);
    }

    // Does not use playLine, since a hit sounds a whole chord and the moving pan needs the
    // finished track.
    void playPiano() {
        Rng rng(PIANO.seed);
        Mono track(totalFrames, 0.0);
        for (size_t bar = 0; bar < tune.bars.size(); ++bar) {
            int barIndex = static_cast<int>(bar);
            for (const Note& hit : tune.bars[bar].comping) {
                const ChordChange& change = chordAt(tune.bars[bar], hit.slot);
                size_t at = humanFrame(slotSeconds(barIndex, hit.slot), rng);
                double hold = lengthSeconds(barIndex, hit) * PIANO_LEGATO;
                double velocity = humanVelocity(PIANO_VELOCITY, rng);
                for (size_t voice = 0; voice < change.voicing.size(); ++voice) {
                    // The lowest voice is on time and each one above it 4 ms later, so the top of
                    // a four-note voicing comes 12 ms after the bottom.
                    size_t roll = secondsToSamples(PIANO_ROLL_SECONDS * static_cast<double>(voice));
                    addInto(track,
                            electricPianoNote(midiToHz(change.voicing[voice]), hold, velocity),
                            at + roll, 1.0);
                }
            }
        }
        // One pan value per frame, swinging 0.35 either side of -0.2, that is from -0.55 to 0.15.
        Mono pan(totalFrames, 0.0);
        for (size_t i = 0; i < totalFrames; ++i) {
            pan[i] = PIANO.pan +
                     PIANO_AUTOPAN_DEPTH * std::sin(beatPhase(i, PIANO_AUTOPAN_CYCLES_PER_BEAT));
        }
        mix.mixPanned(track, 0, PIANO.gain, pan);
        // The send is mono, so it takes the track without the pan, at the same gain * reverbSend
        // that place would use.
        addInto(send, track, 0, PIANO.gain * PIANO.reverbSend);
    }

    void playVibes() {
        Rng rng(VIBES.seed);
        Mono track = playLine(&Bar::melody, VIBES_LEGATO, MELODY_VELOCITY, rng, vibraphoneNote);
        for (size_t i = 0; i < totalFrames; ++i) {
            // Starts at 0 and rises to 1, so the level moves between full and 0.7. It is applied
            // before place, so the reverb carries the tremolo too.
            double motor = 0.5 - 0.5 * std::cos(beatPhase(i, VIBES_MOTOR_CYCLES_PER_BEAT));
            track[i] *= 1.0 - VIBES_MOTOR_DEPTH * motor;
        }
        place(track, 0, VIBES);
    }

    void playDrumLine(const std::string& line, int bar, const TrackSettings& settings, Rng& rng,
                      const std::function<Mono(double)>& voice) {
        for (int slot = 0; slot < static_cast<int>(line.size()); ++slot) {
            double velocity = drumVelocity(line[static_cast<size_t>(slot)]);
            // Rests draw no random numbers, so adding a hit to a pattern shifts the variations of
            // all later hits on that drum.
            if (velocity > 0.0) {
                size_t at = humanFrame(slotSeconds(bar, slot), rng);
                place(voice(humanVelocity(velocity, rng)), at, settings);
            }
        }
    }

    void playDrums() {
        RideCymbal ride(RIDE.seed);
        Rng rideRng(RIDE.seed), hatRng(HI_HAT.seed), kickRng(KICK.seed), snareRng(SNARE.seed),
            brushRng(BRUSH.seed);
        // Counts ride strokes across the whole tune rather than per bar, so each hit asks the
        // cymbal for the next stroke number.
        int stroke = 0;
        double sweepSeconds = secondsPerBeat * BEATS_PER_BAR / BRUSH_SWEEPS_PER_BAR;
        for (size_t bar = 0; bar < tune.bars.size(); ++bar) {
            int barIndex = static_cast<int>(bar);
            const DrumPattern& pattern = drumPatternOf(tune, tune.bars[bar]);
            playDrumLine(pattern.ride, barIndex, RIDE, rideRng, [&](double velocity) {
                Mono hit = ride.stroke(stroke++);
                // The stroke is requested by number alone, so the velocity is applied to its
                // samples here.
                for (double& sample : hit) {
                    sample *= velocity;
                }
                return hit;
            });
            playDrumLine(pattern.hiHat, barIndex, HI_HAT, hatRng,
                         [&](double velocity) { return hiHatFoot(velocity, hatRng); });
            playDrumLine(pattern.kick, barIndex, KICK, kickRng,
                         [&](double velocity) { return kickDrum(velocity); });
            playDrumLine(pattern.snare, barIndex, SNARE, snareRng,
                         [&](double velocity) { return brushTap(velocity, snareRng); });
            // Sweeps run exactly from one half bar to the next and are silent at both ends.
            for (int sweep = 0; sweep < BRUSH_SWEEPS_PER_BAR; ++sweep) {
                // With two sweeps a bar these are slots 0 and 4. Both lie on the beat, where swing
                // does not move them.
                int slot = sweep * SLOTS_PER_BAR / BRUSH_SWEEPS_PER_BAR;
                // No timing jitter here: it would open gaps or overlaps between neighbouring
                // sweeps.
                size_t at = secondsToSamples(slotSeconds(barIndex, slot));
                place(brushSweep(sweepSeconds, BRUSH_VELOCITY, brushRng), at, BRUSH);
            }
        }
    }
};

} // namespace

// Counts only the written bars, without lead or tail: 64 beats at 105 BPM make 1,612,800 frames at
// 44.1 kHz.
size_t loopFrames(const Tune& tune) {
    double beats = static_cast<double>(tune.bars.size() * BEATS_PER_BAR);
    return secondsToSamples(beats * SECONDS_PER_MINUTE / tune.beatsPerMinute);
}

// The temporary Performance lives until perform has returned its buffer by value, so the result
// does not depend on it or on the tune.
StereoBuffer renderSong(const Tune& tune) {
    return Performance(tune).perform();
}

} // namespace sg
