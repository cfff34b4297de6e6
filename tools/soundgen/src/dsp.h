// Building blocks of the synthesiser: noise, envelopes and filters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sg {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;
// Partials above this frequency would alias; voices leave them out.
constexpr double HIGHEST_PARTIAL_HZ = 0.45 * SAMPLE_RATE;

size_t secondsToSamples(double seconds);
// Time in seconds at a sample index.
double timeOf(size_t index);
double dbToGain(double db);
double gainToDb(double gain);

// Small, fast, seedable generator so every render produces the same noise.
class Rng {
  public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    double uniform(); // [0, 1)
    double bipolar(); // [-1, 1)
    double range(double low, double high);

  private:
    uint64_t state;
};

// Linear attack ramp, then exponential decay: the basic percussive shape.
double strike(double t, double attackSeconds, double decaySeconds);

// Linear attack, exponential decay towards the sustain level, linear release to exactly zero.
class Adsr {
  public:
    Adsr(double attackSeconds, double decaySeconds, double sustainLevel, double releaseSeconds);
    void noteOff();
    double next();
    bool finished() const { return stage == Stage::DONE; }

  private:
    enum class Stage { ATTACK, DECAY, RELEASE, DONE };
    Stage stage = Stage::ATTACK;
    double level = 0.0;
    double attackStep;
    double decayCoefficient;
    double sustainLevel;
    double releaseSamples;
    double releaseStep = 0.0;
};

class OnePoleLowpass {
  public:
    explicit OnePoleLowpass(double cutoffHz);
    double process(double input);

  private:
    double coefficient;
    double state = 0.0;
};

// Removes DC and sub-audio rumble; the pole sits just below the audible range.
class DcBlocker {
  public:
    DcBlocker();
    double process(double input);

  private:
    double pole;
    double previousInput = 0.0;
    double previousOutput = 0.0;
};

// Second-order filter with the usual audio-cookbook designs.
class Biquad {
  public:
    static Biquad lowpass(double cutoffHz, double q);
    static Biquad highpass(double cutoffHz, double q);
    static Biquad bandpass(double centreHz, double q);
    double process(double input);

  private:
    // Terms every cookbook design shares, feedback coefficients already normalised.
    struct Design {
        double cosw;
        double alpha;
        double a0;
        double a1;
        double a2;
    };
    static Design design(double hz, double q);
    Biquad(double b0, double b1, double b2, double a1, double a2);
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// State-variable filter that stays stable while its cutoff is swept sample by sample.
// Its band output peaks at a gain of q.
class SweepFilter {
  public:
    struct Outputs {
        double lowpass;
        double bandpass;
        double highpass;
    };
    explicit SweepFilter(double q);
    Outputs process(double input, double cutoffHz);

  private:
    double damping;
    double state1 = 0.0;
    double state2 = 0.0;
};

} // namespace sg
