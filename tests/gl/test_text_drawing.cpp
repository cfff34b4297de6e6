/*
 * Draws text with TileFont in a real OpenGL window and checks the pixels against the colours its
 * font file was made from. Character codes give the glyph colours written to that file, and
 * expectGlyphRow works the same colours out again to tell which glyph landed where. The suite
 * builds one font for each of the FONT_SIZES and shares them between its tests, and SetUp clears
 * the buffer before each one. Pixels are read from the back buffer, so nothing may swap between a
 * draw and its reading. The last test reads a texture back from GL instead of the screen.
 */
#include "render/tile_font.h"

#include "assets/tile_file_format.h"
#include "tests/gl/gl_test_environment.h"
#include "tests/support/temp_directory.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = tileFile::Bytes;

// The header's first number; the reader only prints it.
constexpr std::int32_t FONT_FILE_VALUE = 1;
constexpr int GLYPH_SIDE = 8; // texels; every font size stretches it
constexpr int RGBA_BYTES = 4;
constexpr int RGB_BYTES = 3;
constexpr unsigned char TOP_BLUE = 200;
constexpr unsigned char BOTTOM_BLUE = 40;
// Slack per channel, with a difference of exactly 3 still accepted. Glyphs whose codes are further
// apart are told apart, such as a (97) and e (101).
constexpr int COLOUR_TOLERANCE = 3;
// All glyphs lie well above this in both halves: the weakest green is 133, for z (255 - 122).
constexpr int LIT_THRESHOLD = 20;
constexpr const char* GLYPHS = "abcdefghijklmnopqrstuvwxyz0123456789";

constexpr int SMALL_SIZE = 14;
// The tile width less a third of it, in whole numbers: 14 - 14 / 3 = 10. The other sizes below
// follow the same sum: 30 - 10 = 20 and 16 - 5 = 11.
constexpr int SMALL_NUMBER_ADVANCE = 10;

using Colour = Rgb;

// Each glyph shows its own character code: red = code, green = 255 - code. The top
// half has blue TOP_BLUE and the bottom half BOTTOM_BLUE, so flips show too.
Colour glyphColour(char c, bool top) {
    const int code = static_cast<unsigned char>(c);
    return {code, 255 - code, top ? TOP_BLUE : BOTTOM_BLUE};
}

// False for upper case too, so expected text has to be lower-cased before it is checked. Spaces,
// signs and punctuation have no glyph and are expected to stay blank.
bool hasGlyph(char c) {
    return c != '\0' && std::string(GLYPHS).find(c) != std::string::npos;
}

// Rows 0 to 3 get the top colour and rows 4 to 7 the bottom one, all opaque, which makes 8 * 8 * 4
// = 256 bytes.
Bytes glyphPixels(char c) {
    Bytes pixels;
    for (int row = 0; row < GLYPH_SIDE; ++row) {
        const Colour colour = glyphColour(c, row < GLYPH_SIDE / 2);
        for (int column = 0; column < GLYPH_SIDE; ++column) {
            pixels.insert(pixels.end(), {static_cast<unsigned char>(colour.r),
                                         static_cast<unsigned char>(colour.g),
                                         static_cast<unsigned char>(colour.b), 255});
        }
    }
    return pixels;
}

// All glyphs, then a second, black "a" that must never be used.
Bytes glyphFontFile() {
    Bytes bytes = tileFile::header(FONT_FILE_VALUE, PIXEL_FORMAT_RGBA);
    for (const char* c = GLYPHS; *c != '\0'; ++c) {
        tileFile::appendRecord(bytes, std::string(1, *c), GLYPH_SIDE, GLYPH_SIDE, RGBA_BYTES,
                               glyphPixels(*c));
    }
    // Comes after the coloured "a", so a font that let the last record win would draw black and
    // fail the colour checks.
    tileFile::appendRecord(bytes, "a", 1, 1, RGBA_BYTES, {0, 0, 0, 255});
    return bytes;
}

// Builds a font from `file`, written as the font file of a directory of its own.
std::unique_ptr<TileFont> fontFrom(const Bytes& file, int tileWidth, int tileHeight) {
    // TileFont is given sizes but no path, so the file has to lie in the current directory while
    // the constructor runs. `inside` is declared second and therefore destroyed first, before the
    // directory it was made from.
    const TempDirectory directory("zorblax-text");
    const WorkingDirectory inside(directory.path());
    directory.write(FONT_FILE_NAME, file);
    // Keeps what the reader prints out of the test output. GoogleTest allows one stdout capture at
    // a time, so a caller must not be capturing already.
    testing::internal::CaptureStdout();
    auto font = std::make_unique<TileFont>(tileWidth, tileHeight);
    testing::internal::GetCapturedStdout();
    return font;
}

// The back buffer as drawn so far, read in overlay coordinates (y from the top).
class BackBuffer {
  public:
    // Takes its picture once, here. Later drawing does not show in it, so a new object is needed
    // after each draw that is to be checked.
    BackBuffer() : shot(readBackBuffer()) {}
    Colour at(int x, int y) const { return shot.pixel(x, y); }

  private:
    Screenshot shot;
};

::testing::AssertionResult colourNear(const Colour& actual, const Colour& expected) {
    if (std::abs(actual.r - expected.r) <= COLOUR_TOLERANCE &&
        std::abs(actual.g - expected.g) <= COLOUR_TOLERANCE &&
        std::abs(actual.b - expected.b) <= COLOUR_TOLERANCE) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), wanted ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

bool isLit(const Colour& c) {
    return c.r > LIT_THRESHOLD || c.g > LIT_THRESHOLD || c.b > LIT_THRESHOLD;
}

void clearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Glyphs are multiplied by the current colour, so one left over from earlier drawing would
    // tint the samples.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Checks that character i of `shown` sits at `left` + i * `advance`: its glyph's
// colours in the top and bottom halves, or nothing for a character without a glyph.
void expectGlyphRow(const BackBuffer& screen, const std::string& shown, int left, int top,
                    int advance, int height) {
    constexpr int INSET = 5; // clear of the previous glyph, which may overlap by tileWidth / 3
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        // With numbers in the small font, the previous glyph covers pixels 0 to 3 of this one and
        // the next starts at pixel 10, so pixel 5 shows character i alone.
        const int x = left + static_cast<int>(i) * advance + INSET;
        // For a height of 14 the samples fall on rows 3 and 10, one in each half of the glyph.
        const Colour topSample = screen.at(x, top + height / 4);
        const Colour bottomSample = screen.at(x, top + height * 3 / 4);
        if (hasGlyph(shown[i])) {
            EXPECT_TRUE(colourNear(topSample, glyphColour(shown[i], true)));
            EXPECT_TRUE(colourNear(bottomSample, glyphColour(shown[i], false)));
        } else {
            // Dark only if the caller cleared to black first. A character without a glyph still
            // takes up its advance, so the ones after it keep their places.
            EXPECT_FALSE(isLit(topSample));
            EXPECT_FALSE(isLit(bottomSample));
        }
    }
}

// Strings step by the full width from one character to the next, numbers by the smaller
// numberAdvance.
struct FontSize {
    int width;
    int height;
    int numberAdvance;
};

// The game's three fonts: small, large and the head-up display's.
constexpr std::array<FontSize, 3> FONT_SIZES = {
    {{SMALL_SIZE, SMALL_SIZE, SMALL_NUMBER_ADVANCE}, {30, 30, 20}, {16, 20, 11}}};

class TextDrawingTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const Bytes file = glyphFontFile();
        for (std::size_t i = 0; i < FONT_SIZES.size(); ++i) {
            fonts[i] = fontFrom(file, FONT_SIZES[i].width, FONT_SIZES[i].height);
            ASSERT_NE(fonts[i], nullptr);
            // Fonts that draw in these tests have all had this call first; the one that is only
            // asked for a tag does without it.
            fonts[i]->buildLists();
        }
    }
    static void TearDownTestSuite() {
        for (auto& font : fonts) {
            // The array is static, so without this the fonts would live on until static
            // destruction, after the tests have finished.
            font.reset();
        }
    }
    void SetUp() override {
        ASSERT_NE(fonts[0], nullptr);
        // No glyph pixel can then be rejected because of a depth left in the buffer.
        glDisable(GL_DEPTH_TEST);
        clearToBlack();
    }
    static TileFont& small() { return *fonts[0]; }

    // Same order as FONT_SIZES, so index i gives a font and its expected measures.
    static std::array<std::unique_ptr<TileFont>, FONT_SIZES.size()> fonts;
};

std::array<std::unique_ptr<TileFont>, FONT_SIZES.size()> TextDrawingTest::fonts;

struct TextCase {
    std::string text;
    std::string lowered;
};

TEST_F(TextDrawingTest, StringsAreLowerCasedInPlaceAndDrawnOneTileApart) {
    constexpr int X = 100;
    constexpr int Y = 200;
    // The last case mixes a brace and a byte above 127, which must both come back unchanged, with
    // a Q that must be lowered. The hyphen also ends the hex escape.
    const std::vector<TextCase> cases = {
        {"GAME OVER", "game over"},
        {"Zorblax 2024!", "zorblax 2024!"},
        {"a{\xE9-Q", "a{\xE9-q"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.lowered);
        // drawString writes into its argument and gets only a pointer, so the text needs a
        // writable copy with its own terminator.
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        // The second pass finds the text already lower-cased and draws the same.
        for (int pass = 0; pass < 2; ++pass) {
            clearToBlack();
            small().drawString(buffer.data(), X, Y);
            EXPECT_STREQ(buffer.data(), c.lowered.c_str());
            const BackBuffer screen;
            expectGlyphRow(screen, c.lowered, X, Y, SMALL_SIZE, SMALL_SIZE);
            // For "GAME OVER" nine tiles of 14 end at 100 + 126 = 226, so the probe at 228 must be
            // dark.
            const int end = X + static_cast<int>(c.lowered.size()) * SMALL_SIZE;
            EXPECT_FALSE(isLit(screen.at(end + 2, Y + SMALL_SIZE / 2))) << "past the last glyph";
            EXPECT_FALSE(isLit(screen.at(X - 2, Y + SMALL_SIZE / 2))) << "left of the text";
            EXPECT_FALSE(isLit(screen.at(X + 2, Y - 2))) << "above the text";
        }
    }
}

TEST_F(TextDrawingTest, NumbersAreDrawnCloserTogether) {
    constexpr int X = 40;
    constexpr int Y = 300;
    // A single digit, a sign that has no glyph, all ten digits, and the one int whose negative
    // does not fit an int.
    for (int value : {0, -5, 1234567890, INT_MIN}) {
        const std::string shown = std::to_string(value);
        SCOPED_TRACE(shown);
        clearToBlack();
        small().drawNumber(value, X, Y);
        const BackBuffer screen;
        expectGlyphRow(screen, shown, X, Y, SMALL_NUMBER_ADVANCE, SMALL_SIZE);
        // The last character takes its whole tile, the ones before it only their advance: -5 ends
        // at 40 + 10 + 14 = 64.
        const int end = X + static_cast<int>(shown.size() - 1) * SMALL_NUMBER_ADVANCE + SMALL_SIZE;
        EXPECT_FALSE(isLit(screen.at(end + 2, Y + SMALL_SIZE / 2))) << "past the last glyph";
    }
}

TEST_F(TextDrawingTest, EachFontStretchesGlyphsOverItsTile) {
    constexpr int X = 200;
    constexpr int Y = 100;
    for (std::size_t i = 0; i < FONT_SIZES.size(); ++i) {
        const FontSize size = FONT_SIZES[i];
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        char text[] = "mm";
        clearToBlack();
        fonts[i]->drawString(text, X, Y);
        BackBuffer screen;
        // 227 for the 14-pixel font: 200 + 28 - 1. The probes take the first and last pixels
        // inside the text and the ones just outside, so a stretch that is off by one pixel fails.
        const int lastInside = X + 2 * size.width - 1;
        EXPECT_TRUE(isLit(screen.at(X, Y)));
        EXPECT_TRUE(isLit(screen.at(lastInside, Y + size.height - 1)));
        EXPECT_FALSE(isLit(screen.at(lastInside + 1, Y + size.height / 2)));
        EXPECT_FALSE(isLit(screen.at(X, Y + size.height)));

        clearToBlack();
        fonts[i]->drawNumber(88, X, Y);
        // The earlier picture still holds the letters, so the buffer is read again.
        screen = BackBuffer();
        // In the 16-pixel font 200 + 11 + 16 = 227, so column 226 is lit and 227 dark.
        const int numberEnd = X + size.numberAdvance + size.width;
        EXPECT_TRUE(isLit(screen.at(numberEnd - 1, Y + size.height / 2)));
        EXPECT_FALSE(isLit(screen.at(numberEnd, Y + size.height / 2)));
    }
}

TEST_F(TextDrawingTest, GlyphsModulateTheColourAndBlendByAlpha) {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    char text[] = "a";
    small().drawString(text, 10, 10);
    const BackBuffer screen;
    const Colour glyph = glyphColour('a', true);
    // Half glyph and half blue background: (97, 158, 200) over (0, 0, 255) gives about (48, 79,
    // 227). The sample lies in row 2 of the tile, in its top half.
    EXPECT_TRUE(colourNear(screen.at(15, 12), {glyph.r / 2, glyph.g / 2, (glyph.b + 255) / 2}));
}

// Fonts read from the same file draw with the same glyph textures; a font whose
// file pictures a glyph differently gets its own, and the fonts built before it
// keep drawing theirs.
TEST_F(TextDrawingTest, FontsShareAGlyphTextureOnlyWhenItsPictureIsTheSame) {
    // Relies on drawString leaving the texture of its last glyph bound, so the text holds just one
    // glyph. Names can be compared because the fonts involved stay alive; GL may give a deleted
    // texture's name out again.
    const auto textureDrawing = [](TileFont& font, char glyph) {
        char text[] = {glyph, '\0'};
        font.drawString(text, 0, 0);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return bound;
    };
    // These fonts differ in tile size, which must not keep them from sharing.
    EXPECT_EQ(textureDrawing(*fonts[0], 'a'), textureDrawing(*fonts[1], 'a'));
    EXPECT_EQ(textureDrawing(*fonts[0], '7'), textureDrawing(*fonts[2], '7'));

    const Colour white = {255, 255, 255};
    Bytes file = tileFile::header(FONT_FILE_VALUE, PIXEL_FORMAT_RGBA);
    for (const char* c = GLYPHS; *c != '\0'; ++c) {
        Bytes pixels = glyphPixels(*c);
        if (*c == 'm') {
            // Only the picture of m changes; its tag and size stay the same, so the pixels alone
            // must tell the two apart.
            pixels.assign(pixels.size(), 255);
        }
        tileFile::appendRecord(file, std::string(1, *c), GLYPH_SIDE, GLYPH_SIDE, RGBA_BYTES,
                               pixels);
    }
    const std::unique_ptr<TileFont> other = fontFrom(file, SMALL_SIZE, SMALL_SIZE);
    ASSERT_NE(other, nullptr);
    other->buildLists();
    EXPECT_EQ(textureDrawing(*other, 'a'), textureDrawing(small(), 'a'));
    EXPECT_NE(textureDrawing(*other, 'm'), textureDrawing(small(), 'm'));

    // A glyph drawn half transparent in an RGBA file, and with the same colours in
    // an RGB one: the RGB font's glyph is opaque, so it needs a texture of its own.
    Bytes translucent = tileFile::header(FONT_FILE_VALUE, PIXEL_FORMAT_RGBA);
    Bytes opaque = tileFile::header(FONT_FILE_VALUE, PIXEL_FORMAT_RGB);
    for (const char* c = GLYPHS; *c != '\0'; ++c) {
        Bytes rgba = glyphPixels(*c);
        Bytes rgb;
        for (std::size_t i = 0; i < rgba.size(); i += RGBA_BYTES) {
            // Copies the three colour bytes of each texel, so both files hold the same colours and
            // differ only in the alpha of w.
            rgb.insert(rgb.end(), rgba.begin() + static_cast<long>(i),
                       rgba.begin() + static_cast<long>(i) + RGB_BYTES);
            rgba[i + RGB_BYTES] = *c == 'w' ? 128 : 255;
        }
        const std::string tag(1, *c);
        tileFile::appendRecord(translucent, tag, GLYPH_SIDE, GLYPH_SIDE, RGBA_BYTES, rgba);
        tileFile::appendRecord(opaque, tag, GLYPH_SIDE, GLYPH_SIDE, RGB_BYTES, rgb);
    }
    const std::unique_ptr<TileFont> halfSeen = fontFrom(translucent, SMALL_SIZE, SMALL_SIZE);
    const std::unique_ptr<TileFont> rgbFont = fontFrom(opaque, SMALL_SIZE, SMALL_SIZE);
    ASSERT_NE(halfSeen, nullptr);
    ASSERT_NE(rgbFont, nullptr);
    halfSeen->buildLists();
    rgbFont->buildLists();
    EXPECT_NE(textureDrawing(*rgbFont, 'w'), textureDrawing(*halfSeen, 'w'));

    constexpr int X = 50;
    constexpr int Y = 60;
    char w[] = "w";
    clearToBlack();
    rgbFont->drawString(w, X, Y);
    // With the half transparent texture, red would come out near 60 over black instead of the 119
    // of w.
    expectGlyphRow(BackBuffer(), "w", X, Y, SMALL_SIZE, SMALL_SIZE);
    char m[] = "m";
    clearToBlack();
    other->drawString(m, X, Y);
    EXPECT_TRUE(colourNear(BackBuffer().at(X + SMALL_SIZE / 2, Y + SMALL_SIZE / 2), white));
    clearToBlack();
    // Drawn after the font with the white m was built, to show that the older font still has its
    // own picture.
    small().drawString(m, X, Y);
    expectGlyphRow(BackBuffer(), "m", X, Y, SMALL_SIZE, SMALL_SIZE);
}

struct StateCase {
    const char* name;
    std::function<void(TileFont&)> draw;
    // Texturing is switched off before the draw, and only drawing a glyph is expected to switch it
    // on.
    bool drawsGlyph;
    bool cullingAfter;
    bool depthWritesAfter;
    float endX; // x translation left in the model-view matrix
};

TEST_F(TextDrawingTest, LeavesTheStateTheGameRelyOn) {
    constexpr int X = 30;
    constexpr int Y = 40;
    char ab[] = "ab";
    char empty[] = "";
    // The translation ends after the last advance: 30 + 2 * 14 = 58 for "ab", 30 for no text, and
    // 30 + 3 * 10 = 60 for -12, whose sign counts although it has no glyph.
    const std::vector<StateCase> cases = {
        {"string", [&](TileFont& f) { f.drawString(ab, X, Y); }, true, false, false,
         X + 2 * SMALL_SIZE},
        {"empty string", [&](TileFont& f) { f.drawString(empty, X, Y); }, false, false, false, X},
        {"number", [](TileFont& f) { f.drawNumber(-12, X, Y); }, true, true, true,
         X + 3 * SMALL_NUMBER_ADVANCE},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the opposite of everything the draw must leave behind.
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        if (c.cullingAfter) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
        }
        glCullFace(GL_BACK);
        glDepthMask(c.depthWritesAfter ? GL_FALSE : GL_TRUE);
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A draw that only translated would keep this rotation and fail the model-view check
        // below.
        glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
        GLfloat projectionBefore[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
        GLint stackBefore = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &stackBefore);

        c.draw(small());

        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cullingAfter);
        GLint cullMode = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        EXPECT_EQ(cullMode, GL_FRONT);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites == GL_TRUE, c.depthWritesAfter);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, c.drawsGlyph);
        GLint blendSource = 0;
        GLint blendDestination = 0;
        glGetIntegerv(GL_BLEND_SRC, &blendSource);
        glGetIntegerv(GL_BLEND_DST, &blendDestination);
        EXPECT_EQ(blendSource, GL_SRC_ALPHA);
        EXPECT_EQ(blendDestination, GL_ONE_MINUS_SRC_ALPHA);

        GLint matrixMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        GLfloat projectionAfter[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
        GLint stackAfter = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &stackAfter);
        // Equal matrices alone would not show a push left without its pop, and GL guarantees only
        // two levels on the projection stack.
        EXPECT_EQ(stackAfter, stackBefore);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(projectionAfter[i], projectionBefore[i]) << "projection element " << i;
        }
        GLfloat modelView[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        // GL stores matrices by column, so the translation sits in elements 12 to 14 and the rest
        // must be the identity.
        const std::array<GLfloat, 16> expected = {1, 0, 0, 0, 0,      1, 0, 0,
                                                  0, 0, 1, 0, c.endX, Y, 0, 1};
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(modelView[i], expected[static_cast<std::size_t>(i)])
                << "model-view element " << i;
        }
    }
    // The context is shared with later tests, and with depth writes off glClear would leave the
    // depth buffer as it is.
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glLoadIdentity();
}

TEST(TileFontTexture, TilesBecomeFourComponentTexturesWhateverTheirRowLength) {
    // 2 x 2 RGB tiles have 6-byte rows, which the default unpack alignment would skew.
    Bytes file = tileFile::header(FONT_FILE_VALUE, PIXEL_FORMAT_RGB);
    const Bytes rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    tileFile::appendRecord(file, "q", 2, 2, RGB_BYTES, rgb);
    const std::unique_ptr<TileFont> font = fontFrom(file, SMALL_SIZE, SMALL_SIZE);
    ASSERT_NE(font, nullptr);
    const std::unique_ptr<Texture> texture = font->findTag("q");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->id, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // findTag must leave its texture bound, since the queries below read whatever is bound.
    EXPECT_EQ(bound, static_cast<GLint>(texture->id));
    GLint alphaBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_GT(alphaBits, 0);
    Bytes level0(2 * 2 * RGBA_BYTES);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    // Back to 4, GL's default, which happens to equal the bytes of an RGBA texel.
    glPixelStorei(GL_PACK_ALIGNMENT, RGBA_BYTES);
    // The texels keep the order of the file, and each gains an alpha of 255.
    EXPECT_EQ(level0,
              (Bytes{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}));
}

} // namespace
