// Reading what SDL's disk audio driver recorded: the mixed output as raw
// 16-bit little-endian stereo frames, appended as the mixer runs.
#pragma once

#include <climits>
#include <string>
#include <vector>

constexpr int RECORDED_BYTES_PER_FRAME = 4;

// Frames recorded so far; 0 while the file does not exist.
int recordedFrames(const std::string& path);

// The left sample of each recorded frame from `from` up to `to` or the end.
std::vector<int> recordedLeft(const std::string& path, int from = 0, int to = INT_MAX);
