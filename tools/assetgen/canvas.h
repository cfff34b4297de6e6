// Floating-point RGBA canvas with anti-aliased shapes, gradients and coverage masks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) colour, every channel in 0..1.
struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// 0xRRGGBB with a separate alpha.
Rgba hexColor(uint32_t rgb, float alpha = 1.0f);
Rgba mixColor(const Rgba& from, const Rgba& to, float t);
Rgba scaleRgb(const Rgba& color, float factor);
Rgba withAlpha(const Rgba& color, float alpha);

float clamp01(float v);
float smoothStep(float edge0, float edge1, float x);

// Colour as a function of the canvas position (pixel centres at +0.5).
using Paint = std::function<Rgba(float x, float y)>;

// Signed distance in pixels: negative inside, positive outside.
using Shape = std::function<float(float x, float y)>;

struct GradientStop {
    float position;
    Rgba color;
};

Paint solidPaint(const Rgba& color);
Paint linearGradient(float x0, float y0, float x1, float y1, std::vector<GradientStop> stops);
Paint radialGradient(float cx, float cy, float radius, std::vector<GradientStop> stops);
Rgba sampleStops(const std::vector<GradientStop>& stops, float t);

Shape circleShape(float cx, float cy, float radius);
Shape roundedRectShape(float x0, float y0, float x1, float y1, float radius);
Shape capsuleShape(float x0, float y0, float x1, float y1, float halfWidth);
// A band of the given width centred on the boundary of another shape.
Shape strokeShape(Shape shape, float width);
Shape subtractShape(Shape a, Shape b);

// Single-channel coverage image, used for text and for glow/outline effects.
class Mask {
  public:
    Mask() = default;
    Mask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const;
    void set(int x, int y, float value);
    void maxAt(int x, int y, float value);

    // Grows the covered area by a disc of the given radius, keeping soft edges.
    Mask dilated(float radius) const;
    // Approximately Gaussian blur from three box passes.
    Mask blurred(int radius) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> values_;
};

// Pixel rectangle [x0, x1) x [y0, y1) that limits the work of a fill.
struct PixelBounds {
    int x0;
    int y0;
    int x1;
    int y1;
};

class Canvas {
  public:
    Canvas(int width, int height, const Rgba& background = Rgba{});

    int width() const { return width_; }
    int height() const { return height_; }
    const Rgba& pixel(int x, int y) const { return pixels_[index(x, y)]; }
    void setPixel(int x, int y, const Rgba& color) { pixels_[index(x, y)] = color; }

    // Composites a colour over one pixel with the given coverage.
    void blendPixel(int x, int y, const Rgba& color, float coverage);
    void fillAll(const Paint& paint);
    void fillShape(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    // The same, for shapes known to lie inside the bounds.
    void fillShapeWithin(const Shape& shape, const Paint& paint, const PixelBounds& bounds,
                         float opacity = 1.0f);
    // Composites another canvas over this one with its top-left corner at (left, top).
    void drawCanvas(const Canvas& source, int left, int top);
    // Draws a mask with its top-left corner at (left, top); the paint sees canvas positions.
    void drawMask(const Mask& mask, int left, int top, const Paint& paint, float opacity = 1.0f);
    // Removes alpha where the shape covers, keeping colour so filtered edges stay dark.
    void eraseShape(const Shape& shape);
    void setRgbInside(const Shape& shape, const Rgba& color);

    // 8-bit RGBA, top row first. Ordered dithering hides banding in smooth gradients.
    std::vector<uint8_t> toRgba8(bool dither) const;
    // Box-filtered copy for previews of small on-screen sizes.
    Canvas downscaled(int newWidth, int newHeight) const;

  private:
    int index(int x, int y) const { return y * width_ + x; }

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Coverage of one shape over the pixel grid, for combining effects before painting.
Mask shapeMask(const Shape& shape, int width, int height);

} // namespace assetgen
