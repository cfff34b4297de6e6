// A small room reverb: parallel damped combs into series allpasses, one network per channel.
#pragma once

#include "buffer.h"

namespace sg {

struct ReverbSettings {
    double feedback; // longer tail as it approaches 1
    double damping;  // 0 bright .. 1 dark
    double wet;
};

// Returns only the reverberated signal of a mono send; it is as long as the input.
StereoBuffer reverberate(const Mono& send, const ReverbSettings& settings);

} // namespace sg
