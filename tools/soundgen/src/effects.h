// The game's short sound effects.
#pragma once

#include "buffer.h"

#include <functional>
#include <string>
#include <vector>

namespace sg {

struct SoundEffect {
    std::string fileName;
    double minSeconds; // the length the game's timing and feel were designed around
    double maxSeconds;
    double peakDb; // frequent, small events are quieter than rewards
    std::function<StereoBuffer()> synthesise;
};

const std::vector<SoundEffect>& soundEffects();

// Synthesises an effect and finishes it: DC removed, a short attack ramp, a fade to exactly
// zero at the end, and the peak set to the effect's level.
StereoBuffer renderEffect(const SoundEffect& effect);

} // namespace sg
