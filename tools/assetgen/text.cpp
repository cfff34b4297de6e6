/*
 * Turns a string into one coverage mask with FreeType and paints that mask in layers. Both render
 * and inkWidth go through Impl::layout, so a measured width agrees with what is later drawn. The
 * border given to render has to be at least TextLook::border() for the look passed to drawText,
 * because the effects spread into that margin.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

constexpr float FIXED_26_6 = 64.0f;
constexpr float FIXED_16_16 = 65536.0f;
constexpr unsigned DPI = 72; // at 72 dpi one point is one pixel
constexpr float BYTE_MAX = 255.0f;

struct GlyphBitmap {
    int left;
    int top; // relative to the baseline, y down
    int width;
    int rows;
    // Rows of exactly width bytes, top row first, without the padding FreeType may keep between
    // rows.
    std::vector<uint8_t> coverage;
};

} // namespace

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float capRatio = 0.0f; // cap height as a fraction of the em

    // The face goes before the library that owns it. The null checks matter when the FontFace
    // constructor throws halfway, since impl_ is destroyed then too.
    ~Impl() {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    std::vector<GlyphBitmap> layout(const std::string& text, const TextStyle& style) const {
        // Scales the em so that capitals come out capHeight pixels tall: 14 pixels at a ratio of
        // 0.7 give an em of 20, passed on as 1280.
        const float emPixels = style.capHeight / capRatio;
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * FIXED_26_6)), DPI,
                         DPI);
        FT_Matrix matrix;
        matrix.xx = static_cast<FT_Fixed>(std::lround(style.xScale * FIXED_16_16));
        matrix.xy = 0;
        matrix.yx = 0;
        matrix.yy = static_cast<FT_Fixed>(FIXED_16_16);
        const FT_Int32 flags =
            FT_LOAD_RENDER | (style.hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING);

        std::vector<GlyphBitmap> glyphs;
        float penX = 0.0f;
        for (unsigned char ch : text) {
            // The whole part of the pen shifts the finished bitmap, while the fraction goes to
            // FreeType so the glyph is rasterised at its subpixel position. A pen at 10.25 gives
            // whole 10 and delta.x 16.
            const float whole = std::floor(penX);
            FT_Vector delta;
            delta.x = static_cast<FT_Pos>(std::lround((penX - whole) * FIXED_26_6));
            delta.y = 0;
            FT_Set_Transform(face, &matrix, &delta);
            if (FT_Load_Char(face, ch, flags) != 0)
                throw std::runtime_error("glyph load failed");
            const FT_GlyphSlot slot = face->glyph;
            GlyphBitmap g;
            g.left = static_cast<int>(whole) + slot->bitmap_left;
            // FreeType counts bitmap_top upwards from the baseline, hence the sign change.
            g.top = -slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            // The slot is reused by the next load, so the pixels are copied out now.
            for (int y = 0; y < g.rows; ++y) {
                const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                g.coverage.insert(g.coverage.end(), row, row + g.width);
            }
            // A space has no pixels and is dropped here, yet still moves the pen below.
            if (g.width > 0 && g.rows > 0)
                glyphs.push_back(std::move(g));
            // The advance already includes xScale through the matrix; tracking is added unscaled.
            penX += static_cast<float>(slot->advance.x) / FIXED_26_6 + style.tracking;
        }
        FT_Set_Transform(face, nullptr, nullptr);
        return glyphs;
    }
};

FontFace::FontFace(const std::string& path) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("FreeType init failed");
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0)
        throw std::runtime_error("cannot open font " + path);
    FT_Load_Char(impl_->face, 'H', FT_LOAD_NO_SCALE);
    // Both values are in font units, so the ratio holds for every size.
    impl_->capRatio = static_cast<float>(impl_->face->glyph->metrics.horiBearingY) /
                      static_cast<float>(impl_->face->units_per_EM);
}

FontFace::~FontFace() = default;

TextMask FontFace::render(const std::string& text, const TextStyle& style, int border) const {
    const std::vector<GlyphBitmap> glyphs = impl_->layout(text, style);
    TextMask result;
    result.capHeight = style.capHeight;
    // Text without ink still yields a mask, made of the border alone.
    if (glyphs.empty()) {
        result.mask = Mask(2 * border, 2 * border);
        result.baselineRow = static_cast<float>(border);
        return result;
    }
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const GlyphBitmap& g : glyphs) {
        minX = std::min(minX, g.left);
        minY = std::min(minY, g.top);
        maxX = std::max(maxX, g.left + g.width);
        maxY = std::max(maxY, g.top + g.rows);
    }
    result.mask = Mask(maxX - minX + 2 * border, maxY - minY + 2 * border);
    for (const GlyphBitmap& g : glyphs) {
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const float value = g.coverage[static_cast<size_t>(y) * g.width + x] / BYTE_MAX;
                result.mask.maxAt(g.left - minX + border + x, g.top - minY + border + y, value);
            }
        }
    }
    // minY is normally negative: with -12 and a border of 3 the baseline lies at row 15.
    result.baselineRow = static_cast<float>(border - minY);
    return result;
}

float FontFace::inkWidth(const std::string& text, const TextStyle& style) const {
    const std::vector<GlyphBitmap> glyphs = impl_->layout(text, style);
    if (glyphs.empty())
        return 0.0f;
    int minX = INT_MAX, maxX = INT_MIN;
    for (const GlyphBitmap& g : glyphs) {
        minX = std::min(minX, g.left);
        maxX = std::max(maxX, g.left + g.width);
    }
    return static_cast<float>(maxX - minX);
}

// Measured at xScale 1, so the result replaces style.xScale and must not be multiplied by it. Ink
// 200 wide with maxWidth 150 gives 0.75.
float FontFace::xScaleToFit(const std::string& text, const TextStyle& style, float maxWidth) const {
    TextStyle probe = style;
    probe.xScale = 1.0f;
    const float width = inkWidth(text, probe);
    return width > maxWidth ? maxWidth / width : 1.0f;
}

// With outlineRadius 2, shadowBlur 2 and offsets 3 and 1, the shadow reaches 2 + 6 + 3 = 11; if
// the glow reaches less, the border is 12.
int TextLook::border() const {
    constexpr int BLUR_REACH_PER_RADIUS = 3; // three box passes reach three radii
    const int glowReach =
        static_cast<int>(std::ceil(glowRadius)) + glowBlur * BLUR_REACH_PER_RADIUS;
    const int shadowReach = static_cast<int>(std::ceil(outlineRadius)) +
                            shadowBlur * BLUR_REACH_PER_RADIUS +
                            std::max(std::abs(shadowDx), std::abs(shadowDy));
    return std::max({glowReach, shadowReach, static_cast<int>(std::ceil(outlineRadius))}) + 1;
}

void drawText(Canvas& canvas, const TextMask& text, int left, int top, const TextLook& look) {
    if (look.glow.a > 0.0f) {
        const Mask glow = text.mask.dilated(look.glowRadius).blurred(look.glowBlur);
        canvas.drawMask(glow, left, top, solidPaint(look.glow));
    }
    // Computed ahead of the shadow, which is cast by the outlined shape.
    const Mask outline =
        look.outlineRadius > 0.0f ? text.mask.dilated(look.outlineRadius) : text.mask;
    if (look.shadow.a > 0.0f) {
        canvas.drawMask(outline.blurred(look.shadowBlur), left + look.shadowDx, top + look.shadowDy,
                        solidPaint(look.shadow));
    }
    if (look.outlineRadius > 0.0f)
        canvas.drawMask(outline, left, top, solidPaint(look.outline));
    canvas.drawMask(text.mask, left, top, look.fill);
}

int TextMask::leftForCentre(float cx) const {
    return static_cast<int>(std::lround(cx - mask.width() * 0.5f));
}

// Capitals centre half a cap height above the baseline: baselineRow 15, capHeight 12 and cy 50
// give 41.
int TextMask::topForCapCentre(float cy) const {
    return static_cast<int>(std::lround(cy - (baselineRow - capHeight * 0.5f)));
}

} // namespace assetgen
