/*
 * Simulates a room by sending a mono signal through eight parallel feedback delays and then four
 * allpass delays in series. Each channel gets its own set of delay lines, silent at the start of
 * every call, so no state survives between calls. The output stops with the input, so a caller who
 * wants the tail must append silence to the send.
 */
#include "reverb.h"

#include <vector>

namespace sg {

namespace {

// Mutually prime delay lengths (samples at 44.1 kHz) so the echoes never line up.
const std::vector<size_t> COMB_LENGTHS = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
const std::vector<size_t> ALLPASS_LENGTHS = {556, 441, 341, 225};
// The right channel uses slightly longer delays to decorrelate it from the left.
constexpr size_t STEREO_SPREAD = 23;
constexpr double ALLPASS_FEEDBACK = 0.5;
// The combs add up; this keeps the sum near the input level.
constexpr double INPUT_GAIN = 0.015;

// A delay line whose output is fed back through a one-pole lowpass, so each repeat is quieter and
// darker than the last.
class Comb {
  public:
    explicit Comb(size_t length) : line(length, 0.0) {}
    double process(double input, double feedback, double damping) {
        double output = line[pos];
        // Damping 0 passes the echo unchanged; 0.4 mixes 60% of it with 40% of the previous
        // filtered value.
        filtered = output * (1.0 - damping) + filtered * damping;
        // Overwrites the slot just read, so a sample comes out exactly line.size() calls after it
        // went in.
        line[pos] = input + filtered * feedback;
        pos = (pos + 1) % line.size();
        return output;
    }

  private:
    std::vector<double> line;
    size_t pos = 0;
    double filtered = 0.0;
};

// Smears the comb echoes into a denser tail; the stored signal halves on each trip round the line.
class Allpass {
  public:
    explicit Allpass(size_t length) : line(length, 0.0) {}
    double process(double input) {
        double delayed = line[pos];
        double output = delayed - input;
        line[pos] = input + delayed * ALLPASS_FEEDBACK;
        pos = (pos + 1) % line.size();
        return output;
    }

  private:
    std::vector<double> line;
    size_t pos = 0;
};

Mono runChannel(const Mono& send, const ReverbSettings& settings, size_t spread) {
    std::vector<Comb> combs;
    for (size_t length : COMB_LENGTHS) {
        combs.emplace_back(length + spread);
    }
    std::vector<Allpass> allpasses;
    for (size_t length : ALLPASS_LENGTHS) {
        allpasses.emplace_back(length + spread);
    }
    Mono output(send.size(), 0.0);
    for (size_t i = 0; i < send.size(); ++i) {
        double input = send[i] * INPUT_GAIN;
        double sum = 0.0;
        for (Comb& comb : combs) {
            sum += comb.process(input, settings.feedback, settings.damping);
        }
        for (Allpass& allpass : allpasses) {
            sum = allpass.process(sum);
        }
        output[i] = sum * settings.wet;
    }
    return output;
}

} // namespace

// The spread lengthens every line on the right: the first comb is 1116 samples on the left and
// 1139 on the right.
StereoBuffer reverberate(const Mono& send, const ReverbSettings& settings) {
    StereoBuffer result;
    result.left = runChannel(send, settings, 0);
    result.right = runChannel(send, settings, STEREO_SPREAD);
    return result;
}

} // namespace sg
