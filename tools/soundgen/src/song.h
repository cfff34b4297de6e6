// Performs the background tune with the band and mixes it into a seamless stereo loop.
#pragma once

#include "buffer.h"
#include "score.h"

namespace sg {

constexpr double SONG_PEAK_DB = -3.0;
// Both ends of the loop fade over this long so the joint can never click.
constexpr double SONG_EDGE_FADE_SECONDS = 0.005;

// Exact length of one pass through the tune.
size_t loopFrames(const Tune& tune);

// One pass through the tune; whatever rings past the end is folded onto the start, the edges
// fade to zero and the peak sits at SONG_PEAK_DB.
StereoBuffer renderSong(const Tune& tune);

} // namespace sg
