// A picture's mipmap levels, and its scaling to power-of-two sides, made without
// OpenGL exactly as gluBuild2DMipmaps makes them, so that a worker thread can
// do it while the window opens and the main thread only uploads the result.
#pragma once

#include "assets/image.h"
#include "assets/picture_reading.h"

#include <cstddef>
#include <vector>

bool isPowerOfTwo(int n);

// Levels 1, 2, ... down to 1 x 1 of a width x height picture (level 0), tightly
// packed, one after the other; empty unless both sides are powers of two.
std::vector<unsigned char> buildMipmapLevels(const unsigned char* pixels, int width, int height,
                                             int bytesPerPixel);

// The bytes level `level` of a width x height picture takes.
std::size_t mipmapLevelBytes(int width, int height, int bytesPerPixel, int level);
// The bytes buildMipmapLevels gives for such a picture: 0 unless both sides are
// powers of two.
std::size_t mipmapLevelsBytes(int width, int height, int bytesPerPixel);

// The power of two GLU scales a side of `size` pixels to: the largest one not
// above it, or twice that when the side is at least three quarters of the way
// to the next.
int gluFittedSide(int size);

// The picture scaled to width x height as GLU's box filter scales it, byte for
// byte: each new pixel is the area-weighted mean of the old pixels its box
// covers, summed in GLU's order in single precision and truncated.
Image scaleLikeGlu(const Image& image, int width, int height);

// readJpeg followed by buildMipmapLevels, for a picture read on a worker thread.
PictureReading readJpegWithLevels(const char* fileName);
// readTga, then the picture scaled to the sides GLU would give it (when they
// are not powers of two already) and its levels built.
PictureReading readTgaScaledWithLevels(const char* fileName);
