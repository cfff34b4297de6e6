/*
 * Paints in float colour from two kinds of function: a Shape gives a signed distance and a Paint
 * gives a colour, both evaluated at pixel centres. Fills turn distance into coverage and hand it
 * to blendPixel, which clips to the canvas and composites. Masks hold coverage alone, so it can be
 * grown or blurred before drawMask colours it. Colours stay straight, not premultiplied, until
 * toRgba8 clamps and rounds them to bytes, so intermediate values may leave 0..1. Shapes and
 * paints capture their arguments by value and can outlive the call that made them.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace assetgen {

namespace {

constexpr float CHANNEL_MAX = 255.0f;
constexpr int BAYER_SIZE = 4;
constexpr float BAYER_LEVELS = 16.0f;
// Holds each rank from 0 to 15 once, so every 4x4 tile of pixels spreads its rounding thresholds
// evenly.
constexpr int BAYER_MATRIX[BAYER_SIZE][BAYER_SIZE] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Each pass spreads coverage by the radius, so a blur reaches up to three times its radius from
// the source.
constexpr int BOX_BLUR_PASSES = 3;

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * CHANNEL_MAX));
}

// Coverage of a pixel by a shape, from the signed distance at its centre.
float coverageFromDistance(float distance) {
    // An edge through the pixel centre gives 0.5, and the ramp from full to none is one pixel
    // wide. This only anti-aliases properly if shapes return distances in pixels.
    return clamp01(0.5f - distance);
}

// Slides a window of 2 * radius + 1 entries along the line, so the cost per entry does not grow
// with the radius. With radius 1, {0, 3, 0} becomes {1, 1, 1}. The divisor stays the same at the
// ends, where missing entries count as zero, so coverage touching the border fades.
std::vector<float> boxBlurLine(const std::vector<float>& line, int radius) {
    const int n = static_cast<int>(line.size());
    std::vector<float> out(line.size(), 0.0f);
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    float sum = 0.0f;
    // Primes the sum with the window around entry 0; the loop below then only swaps one entry out
    // and one in.
    for (int i = -radius; i <= radius; ++i) {
        if (i >= 0 && i < n)
            sum += line[i];
    }
    for (int i = 0; i < n; ++i) {
        out[i] = sum * norm;
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        if (leaving >= 0)
            sum -= line[leaving];
        if (entering < n)
            sum += line[entering];
    }
    return out;
}

} // namespace

Rgba hexColor(uint32_t rgb, float alpha) {
    return Rgba{static_cast<float>((rgb >> 16) & 0xFF) / CHANNEL_MAX,
                static_cast<float>((rgb >> 8) & 0xFF) / CHANNEL_MAX,
                static_cast<float>(rgb & 0xFF) / CHANNEL_MAX, alpha};
}

// t is not clamped, so values outside 0..1 extrapolate. Alpha is mixed separately from the colour
// channels.
Rgba mixColor(const Rgba& from, const Rgba& to, float t) {
    return Rgba{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Rgba scaleRgb(const Rgba& color, float factor) {
    return Rgba{color.r * factor, color.g * factor, color.b * factor, color.a};
}

Rgba withAlpha(const Rgba& color, float alpha) {
    return Rgba{color.r, color.g, color.b, alpha};
}

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// The edges must differ, since their difference is the divisor. A quarter of the way along gives
// 0.25 * 0.25 * 2.5 = 0.156. Passing the larger edge first gives a falling ramp.
float smoothStep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Needs at least one stop, with positions in ascending order. Outside the range the end colours
// continue. Between stops at 0.5 and 0.53, t = 0.515 gives an even mix.
Rgba sampleStops(const std::vector<GradientStop>& stops, float t) {
    if (t <= stops.front().position)
        return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].position) {
            const GradientStop& a = stops[i - 1];
            const GradientStop& b = stops[i];
            const float span = b.position - a.position;
            return mixColor(a.color, b.color, span > 0.0f ? (t - a.position) / span : 1.0f);
        }
    }
    return stops.back().color;
}

Paint solidPaint(const Rgba& color) {
    return [color](float, float) { return color; };
}

// Projects the point onto the line from start to end, so colour is constant across that direction.
// The two ends must differ, because the squared length is the divisor.
Paint linearGradient(float x0, float y0, float x1, float y1, std::vector<GradientStop> stops) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float lengthSquared = dx * dx + dy * dy;
    return [=, stops = std::move(stops)](float x, float y) {
        const float t = ((x - x0) * dx + (y - y0) * dy) / lengthSquared;
        return sampleStops(stops, t);
    };
}

// Beyond the radius t exceeds 1 and the last stop's colour continues, so a fade-out needs a
// transparent last stop.
Paint radialGradient(float cx, float cy, float radius, std::vector<GradientStop> stops) {
    return [=, stops = std::move(stops)](float x, float y) {
        return sampleStops(stops, std::hypot(x - cx, y - cy) / radius);
    };
}

Shape circleShape(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape roundedRectShape(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    // Half size of the core left after taking the radius off every side; the radius should not
    // exceed half the shorter side, or this turns negative.
    const float halfX = (x1 - x0) * 0.5f - radius;
    const float halfY = (y1 - y0) * 0.5f - radius;
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - halfX;
        const float qy = std::fabs(y - cy) - halfY;
        // Outside the core the corner distance counts; inside it, the larger (least negative) axis
        // does. For a box 0..10 with radius 2, the point (10, 5) gives 2 + 0 - 2 = 0, on the edge,
        // and the centre gives 0 - 3 - 2 = -5.
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape capsuleShape(float x0, float y0, float x1, float y1, float halfWidth) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The floor avoids dividing by zero when both ends coincide; the capsule is then a circle.
    const float lengthSquared = std::max(dx * dx + dy * dy, 1e-6f);
    return [=](float x, float y) {
        // Clamping to the segment is what makes the ends round.
        const float t = clamp01(((x - x0) * dx + (y - y0) * dy) / lengthSquared);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - halfWidth;
    };
}

Shape strokeShape(Shape shape, float width) {
    return [shape = std::move(shape), width](float x, float y) {
        // The absolute distance folds inside onto outside, so half the width falls on each side of
        // the boundary.
        return std::fabs(shape(x, y)) - width * 0.5f;
    };
}

Shape subtractShape(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) {
        // Negating b swaps its inside and outside, so the maximum is negative only within a and
        // beyond b.
        return std::max(a(x, y), -b(x, y));
    };
}

Mask::Mask(int width, int height)
    : width_(width), height_(height), values_(static_cast<size_t>(width) * height, 0.0f) {}

// Reading outside gives zero coverage, which lets dilated sample past the border without checks of
// its own.
float Mask::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0.0f;
    return values_[static_cast<size_t>(y) * width_ + x];
}

void Mask::set(int x, int y, float value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    values_[static_cast<size_t>(y) * width_ + x] = value;
}

// Keeps the stronger value, so overlapping contributions do not add up.
void Mask::maxAt(int x, int y, float value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    float& slot = values_[static_cast<size_t>(y) * width_ + x];
    slot = std::max(slot, value);
}

// Coverage cannot grow past the mask's own size, so the mask needs an empty margin at least as
// wide as the growth.
Mask Mask::dilated(float radius) const {
    // Each source pixel spreads a soft-edged disc; the result keeps the strongest one.
    struct Offset {
        int dx;
        int dy;
        float weight;
    };
    std::vector<Offset> offsets;
    // With radius 3 the reach is 4 pixels: offsets up to 2.5 away weigh 1, those at 3 weigh 0.5
    // and those from 3.5 on are dropped. The radius must be at least 0.5 for a pixel to keep its
    // own full coverage.
    const int reach = static_cast<int>(std::ceil(radius + 0.5f));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const float weight =
                clamp01(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)));
            if (weight > 0.0f)
                offsets.push_back({dx, dy, weight});
        }
    }
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            float best = 0.0f;
            for (const Offset& o : offsets) {
                best = std::max(best, at(x + o.dx, y + o.dy) * o.weight);
                // Nothing can beat full coverage, so solid areas finish early.
                if (best >= 1.0f)
                    break;
            }
            out.values_[static_cast<size_t>(y) * width_ + x] = best;
        }
    }
    return out;
}

Mask Mask::blurred(int radius) const {
    Mask out = *this;
    if (radius <= 0)
        return out;
    // Rows and then columns make a square box blur; repeating it rounds the square off. Each step
    // reads what the previous one wrote, so each line is copied out first.
    for (int pass = 0; pass < BOX_BLUR_PASSES; ++pass) {
        for (int y = 0; y < height_; ++y) {
            const std::vector<float> row(out.values_.begin() + static_cast<long>(y) * width_,
                                         out.values_.begin() + static_cast<long>(y + 1) * width_);
            const std::vector<float> blurredRow = boxBlurLine(row, radius);
            std::copy(blurredRow.begin(), blurredRow.end(),
                      out.values_.begin() + static_cast<long>(y) * width_);
        }
        for (int x = 0; x < width_; ++x) {
            std::vector<float> column(static_cast<size_t>(height_));
            for (int y = 0; y < height_; ++y)
                column[y] = out.at(x, y);
            const std::vector<float> blurredColumn = boxBlurLine(column, radius);
            for (int y = 0; y < height_; ++y)
                out.set(x, y, blurredColumn[y]);
        }
    }
    return out;
}

Canvas::Canvas(int width, int height, const Rgba& background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, background) {}

void Canvas::blendPixel(int x, int y, const Rgba& color, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const float sourceAlpha = clamp01(color.a * coverage);
    // Leaving here keeps a transparent pixel's hidden colour and ensures outAlpha is above zero
    // for the divisions.
    if (sourceAlpha <= 0.0f)
        return;
    Rgba& dest = pixels_[index(x, y)];
    const float keep = dest.a * (1.0f - sourceAlpha);
    const float outAlpha = sourceAlpha + keep;
    dest.r = (color.r * sourceAlpha + dest.r * keep) / outAlpha;
    dest.g = (color.g * sourceAlpha + dest.g * keep) / outAlpha;
    dest.b = (color.b * sourceAlpha + dest.b * keep) / outAlpha;
    dest.a = outAlpha;
}

void Canvas::fillAll(const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            blendPixel(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
    }
}

void Canvas::fillShape(const Shape& shape, const Paint& paint, float opacity) {
    fillShapeWithin(shape, paint, PixelBounds{0, 0, width_, height_}, opacity);
}

void Canvas::fillShapeWithin(const Shape& shape, const Paint& paint, const PixelBounds& bounds,
                             float opacity) {
    // Bounds are clipped to the canvas, so they may extend past it; any part of the shape outside
    // them is not drawn.
    for (int y = std::max(bounds.y0, 0); y < std::min(bounds.y1, height_); ++y) {
        for (int x = std::max(bounds.x0, 0); x < std::min(bounds.x1, width_); ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float coverage = coverageFromDistance(shape(px, py));
            if (coverage > 0.0f)
                blendPixel(x, y, paint(px, py), coverage * opacity);
        }
    }
}

void Canvas::drawCanvas(const Canvas& source, int left, int top) {
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            blendPixel(left + x, top + y, source.pixel(x, y), 1.0f);
    }
}

void Canvas::drawMask(const Mask& mask, int left, int top, const Paint& paint, float opacity) {
    for (int my = 0; my < mask.height(); ++my) {
        for (int mx = 0; mx < mask.width(); ++mx) {
            const float coverage = mask.at(mx, my);
            if (coverage <= 0.0f)
                continue;
            const int x = left + mx;
            const int y = top + my;
            blendPixel(x, y, paint(x + 0.5f, y + 0.5f), coverage * opacity);
        }
    }
}

// Works on alpha directly because blending can never lower it. Edge pixels lose only the covered
// share.
void Canvas::eraseShape(const Shape& shape) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float coverage = coverageFromDistance(shape(x + 0.5f, y + 0.5f));
            pixels_[index(x, y)].a *= 1.0f - coverage;
        }
    }
}

// Has no soft edge: pixels whose centre is inside or on the boundary get the full colour, whatever
// their alpha, which stays as it was.
void Canvas::setRgbInside(const Shape& shape, const Rgba& color) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            if (shape(x + 0.5f, y + 0.5f) > 0.0f)
                continue;
            Rgba& dest = pixels_[index(x, y)];
            dest = Rgba{color.r, color.g, color.b, dest.a};
        }
    }
}

std::vector<uint8_t> Canvas::toRgba8(bool dither) const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = pixels_[index(x, y)];
            float offset = 0.0f;
            if (dither) {
                const float level =
                    static_cast<float>(BAYER_MATRIX[y % BAYER_SIZE][x % BAYER_SIZE]);
                // Shifts by less than half a byte step, from -0.469 to +0.469, so exact byte
                // values stay put. A value of 100.25 steps becomes 101 at ranks 12 to 15, a
                // quarter of the pixels. Alpha is left undithered.
                offset = ((level + 0.5f) / BAYER_LEVELS - 0.5f) / CHANNEL_MAX;
            }
            out.push_back(toByte(p.r + offset));
            out.push_back(toByte(p.g + offset));
            out.push_back(toByte(p.b + offset));
            out.push_back(toByte(p.a));
        }
    }
    return out;
}

Canvas Canvas::downscaled(int newWidth, int newHeight) const {
    Canvas out(newWidth, newHeight);
    const float scaleX = static_cast<float>(width_) / static_cast<float>(newWidth);
    const float scaleY = static_cast<float>(height_) / static_cast<float>(newHeight);
    for (int oy = 0; oy < newHeight; ++oy) {
        const float sy0 = oy * scaleY;
        const float sy1 = sy0 + scaleY;
        for (int ox = 0; ox < newWidth; ++ox) {
            const float sx0 = ox * scaleX;
            const float sx1 = sx0 + scaleX;
            // Area-weighted average in premultiplied form so transparent pixels add no colour.
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f, total = 0.0f;
            // Shrinking 64 pixels to 14 makes each output pixel 4.57 wide, so the first takes
            // columns 0 to 3 whole and 0.57 of column 4. The size checks stop rounding in the
            // float edges from reading past the last pixel.
            for (int sy = static_cast<int>(sy0);
                 sy < static_cast<int>(std::ceil(sy1)) && sy < height_; ++sy) {
                const float wy = std::min(sy1, sy + 1.0f) - std::max(sy0, static_cast<float>(sy));
                for (int sx = static_cast<int>(sx0);
                     sx < static_cast<int>(std::ceil(sx1)) && sx < width_; ++sx) {
                    const float wx =
                        std::min(sx1, sx + 1.0f) - std::max(sx0, static_cast<float>(sx));
                    const float w = wx * wy;
                    const Rgba& p = pixel(sx, sy);
                    r += p.r * p.a * w;
                    g += p.g * p.a * w;
                    b += p.b * p.a * w;
                    a += p.a * w;
                    total += w;
                }
            }
            // Dividing by the summed alpha returns to straight colour; dividing alpha by the total
            // weight averages it. Fully transparent areas keep the default pixel of the new
            // canvas.
            if (a > 0.0f)
                out.setPixel(ox, oy, Rgba{r / a, g / a, b / a, a / total});
        }
    }
    return out;
}

// Uses the same pixel centres as the fills, so drawing the mask at (0, 0) lines up with the shape
// itself.
Mask shapeMask(const Shape& shape, int width, int height) {
    Mask mask(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            mask.set(x, y, coverageFromDistance(shape(x + 0.5f, y + 0.5f)));
    }
    return mask;
}

} // namespace assetgen
