// Encoders for the picture formats the game and the desktop read.
// Every encoder takes 8-bit RGBA pixels, top row first, and produces the same bytes on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // R, G, B, A per pixel, top row first
};

// 32-bit run-length TGA (image type 10), bottom row first, pixels B, G, R, A.
std::vector<uint8_t> encodeTgaRle(const RgbaImage& image);
// Baseline JPEG of the colour channels; alpha is dropped.
std::vector<uint8_t> encodeJpeg(const RgbaImage& image, int quality);
// 8-bit RGBA PNG without time or text chunks.
std::vector<uint8_t> encodePng(const RgbaImage& image);

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace assetgen
