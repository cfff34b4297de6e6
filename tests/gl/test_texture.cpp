/*
 * Checks that the game's textures reach OpenGL as intended by loading them, then asking OpenGL
 * what it holds. The helpers query whatever is bound to GL_TEXTURE_2D, so most checks lean on the
 * loading calls leaving their new texture bound. Small TGA and JPEG files are made in a temporary
 * directory, and mipmaps are compared byte for byte with those of gluBuild2DMipmaps. The tests
 * share one OpenGL state, so a test that changes pixel alignment or texturing puts back a known
 * value. A current OpenGL context is needed before they run. The death test at the end covers
 * files that cannot be read.
 */
#include "assets/jpeg_reader.h"
#include "assets/picture_levels.h"
#include "assets/tga_reader.h"
#include "render/texture.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/temp_directory.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char TYPE_TRUE_COLOUR = 2;
constexpr unsigned char TYPE_GREY = 3;
constexpr int RGBA_BYTES = 4;
// JPEG is lossy, so a decoded channel may be off by this much: 120 passes from 112 to 128.
constexpr int JPEG_TOLERANCE = 8;
constexpr GLint DEFAULT_ALIGNMENT = 4;
constexpr GLint WIDE_ALIGNMENT = 8;
// Environment variable through which the death test hands its output path to the child process.
constexpr const char* CHILD_OUTPUT_VARIABLE = "ZORBLAX_TEXTURE_TEST_OUTPUT";

// Builds an uncompressed TGA file in memory: an 18-byte header, then the pixels as given. Each
// side gets just its low byte, the high bytes being 0, so width and height must stay below 256.
// True-colour pixels are expected in file order, which is blue, green, red and then alpha.
Bytes tga(unsigned char imageType, int width, int height, unsigned char depth,
          const Bytes& pixels) {
    Bytes bytes = {0,
                   0,
                   imageType,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0,
                   static_cast<unsigned char>(width),
                   0,
                   static_cast<unsigned char>(height),
                   0,
                   depth,
                   0};
    bytes.reserve(bytes.size() + pixels.size());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Asks about one mipmap level of the bound texture. A level that was never defined has width 0,
// which the loops below use to find the end of the chain.
GLint levelValue(int level, GLenum name) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

GLint textureValue(GLenum name) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint stateValue(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Level 0 of the bound texture as R, G, B, A bytes, first uploaded row first.
Bytes boundTexturePixels(int level = 0) {
    // The size comes from OpenGL and not from the caller, so a texture of the wrong size shows up
    // as a vector of another length when compared.
    const GLint width = levelValue(level, GL_TEXTURE_WIDTH);
    const GLint height = levelValue(level, GL_TEXTURE_HEIGHT);
    Bytes pixels(static_cast<std::size_t>(width * height * RGBA_BYTES));
    // Rows are packed without padding, so glGetTexImage writes exactly width * height * 4 bytes,
    // the size of the vector. A texture without alpha reads back as 255 in each fourth byte.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, DEFAULT_ALIGNMENT);
    return pixels;
}

// Halves both sides, never below 1, until both are 1, and expects that last level to exist as 1 x
// 1. For 8 x 8 that is level 3; for 64 x 16 it is level 6, the height staying at 1 for the last
// two steps. Levels in between are not looked at here.
void expectFullMipmapChain(int width, int height) {
    int level = 0;
    for (int w = width, h = height; w > 1 || h > 1;
         w = std::max(w / 2, 1), h = std::max(h / 2, 1)) {
        ++level;
    }
    EXPECT_EQ(levelValue(level, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelValue(level, GL_TEXTURE_HEIGHT), 1);
}

void expectTrilinearFilters() {
    EXPECT_EQ(textureValue(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureValue(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureValue(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureValue(GL_TEXTURE_WRAP_T), GL_REPEAT);
}

// Returns nothing when the file cannot be opened, which keeps a child that wrote no file apart
// from one that printed nothing.
std::optional<std::string> readOutput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One TGA file and the texture it must give. The expected bytes have red and blue swapped against
// the file. In the 16-bit case each pixel is two bytes, low byte first, with five bits a channel:
// 0x00, 0x7C is 0x7C00, red 31, and 31 * 8 gives 248.
struct TgaCase {
    const char* name;
    Bytes file;
    bool hasAlpha; // four internal components
    Bytes rgba;    // level 0, first file row first
};

// 2 x 2 pictures: RGB rows are 6 bytes long, so a wrong unpack alignment would skew them.
const std::vector<TgaCase> TGA_CASES = {
    {"32 bits",
     tga(TYPE_TRUE_COLOUR, 2, 2, 32, {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 11, 12, 13, 40}),
     true,
     {3, 2, 1, 10, 6, 5, 4, 20, 9, 8, 7, 30, 13, 12, 11, 40}},
    {"24 bits",
     tga(TYPE_TRUE_COLOUR, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13}),
     false,
     {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 13, 12, 11, 255}},
    {"16 bits",
     tga(TYPE_TRUE_COLOUR, 2, 2, 16, {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}),
     false,
     {248, 248, 248, 255, 248, 0, 0, 255, 0, 248, 0, 255, 0, 0, 248, 255}},
};

// Runs each pixel depth through the whole path: file, reader, upload, mipmaps and filters. Just
// the 32-bit file may give a texture with alpha; the other two must read back opaque.
TEST(Texture, LoadsTgaFilesWithAsManyComponentsAsBytesPerPixel) {
    TempDirectory directory("zorblax-texture");
    for (const TgaCase& c : TGA_CASES) {
        SCOPED_TRACE(c.name);
        // Texturing starts switched off, otherwise the check after the load could not tell whether
        // load had enabled it.
        glDisable(GL_TEXTURE_2D);
        Texture texture;
        texture.setFormat(IMAGE_FORMAT_TGA);
        texture.load(directory.write("picture.tga", c.file).c_str());
        ASSERT_NE(texture.id, 0u);
        // The checks that follow read the bound texture, so this one also makes sure they look at
        // the right one.
        EXPECT_EQ(stateValue(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.id));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "load must not switch texturing on";
        EXPECT_EQ(levelValue(0, GL_TEXTURE_ALPHA_SIZE) > 0, c.hasAlpha);
        EXPECT_EQ(boundTexturePixels(), c.rgba);
        expectFullMipmapChain(2, 2);
        expectTrilinearFilters();
    }
}

// Writes a JPEG under a name ending in .tga. The load can succeed just when the reader is picked
// by setFormat and the file name is ignored.
TEST(Texture, FormatCodeAloneChoosesTheReader) {
    TempDirectory directory("zorblax-texture");
    constexpr int SIDE = 8;
    const Bytes grey(SIDE * SIDE * 3, 120);
    const std::string path = directory.file("looks_like.tga");
    ASSERT_TRUE(writeJpeg(path, SIDE, SIDE, JpegLayout::Rgb, grey));
    Texture texture;
    texture.setFormat(IMAGE_FORMAT_JPEG);
    texture.load(path.c_str());
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(levelValue(0, GL_TEXTURE_WIDTH), SIDE);
    EXPECT_EQ(levelValue(0, GL_TEXTURE_ALPHA_SIZE), 0) << "a JPEG is uploaded as RGB";
    const Bytes pixels = boundTexturePixels();
    // The picture is one flat grey, so the first pixel stands for the rest.
    EXPECT_NEAR(pixels[0], 120, JPEG_TOLERANCE);
    EXPECT_EQ(pixels[3], 255);
    expectFullMipmapChain(SIDE, SIDE);
    expectTrilinearFilters();
}

// A load without a format must leave the earlier texture alone: same id, and still alive in
// OpenGL. Two calls in a row show that the message is not limited to the first one.
TEST(Texture, WithoutFormatPrintsTheMessageOnEveryCallAndKeepsItsTexture) {
    TempDirectory directory("zorblax-texture");
    Texture texture;
    texture.setFormat(IMAGE_FORMAT_TGA);
    texture.load(directory.write("picture.tga", TGA_CASES[0].file).c_str());
    const unsigned int loaded = texture.id;

    texture.setFormat(IMAGE_FORMAT_NONE);
    // Capturing starts after the real load, so the captured text holds just what the two failing
    // calls print.
    testing::internal::CaptureStdout();
    texture.load("picture.tga");
    texture.load("picture.tga");
    const std::string message =
        "this IS NOT GIVEN A VALID PICTURE FORMAT, SAY EITHER JPG OR TGA WHEN LOADING\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), message + message);
    EXPECT_EQ(texture.id, loaded);
    EXPECT_TRUE(glIsTexture(loaded));

    Texture fresh;
    EXPECT_EQ(fresh.format, IMAGE_FORMAT_NONE);
}

// An unknown code differs from IMAGE_FORMAT_NONE, which prints a message: here nothing may be
// printed and no texture made. A null name is treated the same way even though the format is
// valid.
TEST(Texture, UnknownFormatOrNoNameDoesNothingSilently) {
    TempDirectory directory("zorblax-texture");
    const std::string path = directory.write("picture.tga", TGA_CASES[0].file);
    constexpr int UNKNOWN_FORMAT = 7;
    Texture unknown;
    unknown.setFormat(UNKNOWN_FORMAT);
    Texture noName;
    noName.setFormat(IMAGE_FORMAT_TGA);
    testing::internal::CaptureStdout();
    unknown.load(path.c_str());
    noName.load(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(unknown.id, 0u);
    EXPECT_EQ(noName.id, 0u);
}

// Both ways of filling a texture, from a file and from memory, must delete the one held before, or
// each reload would leak a texture.
TEST(Texture, LoadingAgainReleasesTheOldTexture) {
    TempDirectory directory("zorblax-texture");
    const std::string path = directory.write("picture.tga", TGA_CASES[1].file);
    Texture texture;
    texture.setFormat(IMAGE_FORMAT_TGA);
    texture.load(path.c_str());
    const unsigned int first = texture.id;
    texture.load(path.c_str());
    // OpenGL may hand out a deleted name again, so a load that deleted the old texture before
    // generating the new one could get the same number and fail here.
    EXPECT_NE(texture.id, first);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_TRUE(glIsTexture(texture.id));

    const unsigned char pixel[] = {1, 2, 3, 4};
    const unsigned int second = texture.id;
    texture.createFromPixels(pixel, PIXEL_FORMAT_RGBA, 1, 1);
    EXPECT_FALSE(glIsTexture(second));
}

// A 24-bit row of two pixels takes 6 bytes, but alignment 4 or 8 makes OpenGL step 8 bytes to the
// next row. The right pixels therefore show that load sets its own alignment for the upload, and
// the state check shows that it puts the caller's back.
TEST(Texture, KeepsTheCallersUnpackAlignment) {
    TempDirectory directory("zorblax-texture");
    const std::string path = directory.write("picture.tga", TGA_CASES[1].file);
    for (GLint alignment : {DEFAULT_ALIGNMENT, WIDE_ALIGNMENT}) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        Texture texture;
        texture.setFormat(IMAGE_FORMAT_TGA);
        texture.load(path.c_str());
        EXPECT_EQ(stateValue(GL_UNPACK_ALIGNMENT), alignment);
        EXPECT_EQ(boundTexturePixels(), TGA_CASES[1].rgba);
    }
    // Later tests expect OpenGL's default again.
    glPixelStorei(GL_UNPACK_ALIGNMENT, DEFAULT_ALIGNMENT);
}

struct PixelCase {
    const char* name;
    // Passed to createFromPixels unchanged; the last case uses a plain OpenGL code that is neither
    // RGB nor RGBA.
    int pixelFormat;
    Bytes pixels;
    Bytes rgba; // empty: no image
};

const std::vector<PixelCase> PIXEL_CASES = {
    {"RGB gets an alpha channel",
     PIXEL_FORMAT_RGB,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
     {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
    {"RGBA",
     PIXEL_FORMAT_RGBA,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {"other layouts upload nothing", GL_LUMINANCE, {1, 2, 3, 4}, {}},
};

// RGB input must also end up with an alpha channel, filled with 255. An unsupported layout still
// gives a bound texture with its filters set, but no image.
TEST(Texture, CreatesFourComponentTexturesFromPixels) {
    for (const PixelCase& c : PIXEL_CASES) {
        SCOPED_TRACE(c.name);
        Texture texture;
        texture.createFromPixels(c.pixels.data(), c.pixelFormat, 2, 2);
        ASSERT_NE(texture.id, 0u);
        EXPECT_EQ(stateValue(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.id));
        expectTrilinearFilters();
        if (c.rgba.empty()) {
            // Width 0 means that level 0 was never defined, so there are no pixels to compare.
            EXPECT_EQ(levelValue(0, GL_TEXTURE_WIDTH), 0);
            continue;
        }
        EXPECT_GT(levelValue(0, GL_TEXTURE_ALPHA_SIZE), 0);
        EXPECT_EQ(boundTexturePixels(), c.rgba);
        expectFullMipmapChain(2, 2);
    }
}

// Textures are mipmapped without GLU where the sizes allow; every level must
// hold what gluBuild2DMipmaps gives, byte for byte, or the picture would change.
TEST(Texture, MipmapLevelsAreThoseGluBuilds) {
    struct Size {
        int width;
        int height;
    };
    // Square, wide, tall and one-pixel-thin powers of two, where one side reaches 1 before the
    // other. 6 x 10 is no power of two, so GLU has to scale it before it can halve it.
    constexpr Size SIZES[] = {{16, 16}, {32, 4}, {4, 32}, {8, 1}, {1, 8}, {6, 10}};
    for (const GLenum pixelFormat : {GL_RGB, GL_RGBA}) {
        for (const Size& size : SIZES) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                         (pixelFormat == GL_RGB ? " RGB" : " RGBA"));
            const int bytes = pixelFormat == GL_RGB ? 3 : RGBA_BYTES;
            Bytes pixels(static_cast<std::size_t>(size.width * size.height * bytes));
            // Odd sums in every block, so rounding shows.
            unsigned state = 12345;
            // A linear congruential generator with a fixed seed: the noise is the same on each
            // run, so a failure can be repeated. Unsigned overflow wraps by definition, and the
            // byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
            // quickly.
            for (unsigned char& value : pixels) {
                state = state * 1103515245u + 12345u;
                value = static_cast<unsigned char>(state >> 16);
            }
            Texture ours;
            // The OpenGL code is passed as it is, which relies on PIXEL_FORMAT_RGB and
            // PIXEL_FORMAT_RGBA having the same values as GL_RGB and GL_RGBA.
            ours.createFromPixels(pixels.data(), static_cast<int>(pixelFormat), size.width,
                                  size.height);
            GLint maxLevel = 0;
            // Has to be read before the GLU texture is bound below, since the query goes to the
            // bound texture.
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            EXPECT_EQ(maxLevel, 1000) << "the maximum level stays at OpenGL's initial value";
            GLuint glu = 0;
            glGenTextures(1, &glu);
            glBindTexture(GL_TEXTURE_2D, glu);
            // The noise has no padding between rows. An RGB row of one pixel is 3 bytes, which the
            // default alignment would read as 4.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Four components are asked for even with RGB input, because createFromPixels gives
            // its textures an alpha channel too.
            gluBuild2DMipmaps(GL_TEXTURE_2D, RGBA_BYTES, size.width, size.height, pixelFormat,
                              GL_UNSIGNED_BYTE, pixels.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, DEFAULT_ALIGNMENT);
            for (int level = 0; levelValue(level, GL_TEXTURE_WIDTH) > 0; ++level) {
                glBindTexture(GL_TEXTURE_2D, glu);
                const Bytes expected = boundTexturePixels(level);
                glBindTexture(GL_TEXTURE_2D, ours.id);
                EXPECT_EQ(boundTexturePixels(level), expected) << "level " << level;
            }
            glDeleteTextures(1, &glu);
        }
    }
}

// Every level of the bound texture equals the one gluBuild2DMipmaps makes from
// the same pixels.
void expectLevelsGluBuilds(const Image& image) {
    // The texture under test is taken from the binding, so callers must come here straight after
    // loading, with nothing else bound in between.
    const GLuint ours = static_cast<GLuint>(stateValue(GL_TEXTURE_BINDING_2D));
    const GLenum pixelFormat = image.bytesPerPixel == RGBA_BYTES ? GL_RGBA : GL_RGB;
    GLuint glu = 0;
    glGenTextures(1, &glu);
    glBindTexture(GL_TEXTURE_2D, glu);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The component count follows the picture, 3 or 4, as a loaded picture without alpha is stored
    // without it. This differs from the test above, where the count is fixed at 4.
    gluBuild2DMipmaps(GL_TEXTURE_2D, image.bytesPerPixel, image.width, image.height, pixelFormat,
                      GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, DEFAULT_ALIGNMENT);
    int level = 0;
    for (; levelValue(level, GL_TEXTURE_WIDTH) > 0; ++level) {
        glBindTexture(GL_TEXTURE_2D, glu);
        const Bytes expected = boundTexturePixels(level);
        glBindTexture(GL_TEXTURE_2D, ours);
        EXPECT_EQ(boundTexturePixels(level), expected) << "level " << level;
    }
    // Without this check a texture with no levels would pass, as the loop would compare nothing.
    EXPECT_GT(level, 1);
    glDeleteTextures(1, &glu);
    // Leaves the caller's texture bound, whichever texture was bound when the loop ended.
    glBindTexture(GL_TEXTURE_2D, ours);
}

// The menu's pictures come with levels built on a worker thread: the texture
// holds the levels GLU would build, whether it takes them or builds its own.
TEST(Texture, LevelsBuiltAheadAreThoseGluBuilds) {
    TempDirectory directory("zorblax-texture");
    struct Case {
        const char* name;
        std::string file;
        bool spoilLevels; // levels of another size must be ignored
    };
    constexpr int WIDE = 64;
    constexpr int TALL = 16;
    Bytes noise(static_cast<std::size_t>(WIDE * TALL * 3));
    unsigned state = 777;
    for (unsigned char& value : noise) {
        state = state * 1103515245u + 12345u;
        value = static_cast<unsigned char>(state >> 16);
    }
    // Noise is harder on the averaging than a smooth picture. The levels are compared with those
    // GLU makes from the decoded JPEG, so the loss in compression does not matter.
    const std::string noiseFile = directory.file("noise.jpg");
    ASSERT_TRUE(writeJpeg(noiseFile, WIDE, TALL, JpegLayout::Rgb, noise));
    const std::vector<Case> cases = {
        {"the menu picture", "menu3.jpg", false},
        {"the chrome picture", CHROME_TEXTURE_FILE, false},
        {"a wide picture", noiseFile, false},
        {"levels of another size", noiseFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureReading reading = readJpegWithLevels(c.file.c_str());
        ASSERT_NE(reading.image, nullptr);
        const Image& image = *reading.image;
        // The levels arrive as one block of bytes whose length follows from the size of the
        // picture. The spoiled case below breaks exactly this rule.
        ASSERT_EQ(reading.mipmapLevels.size(),
                  mipmapLevelsBytes(image.width, image.height, image.bytesPerPixel));
        ASSERT_FALSE(reading.mipmapLevels.empty());
        if (c.spoilLevels) {
            // One byte less is enough to make the length wrong. The texture must then build the
            // levels itself and still match GLU.
            reading.mipmapLevels.pop_back();
        }
        // A copy is needed because the load below takes over the reading, after which the
        // reference to its image may no longer be used.
        const Image kept = image;
        Texture texture;
        texture.load(std::move(reading));
        expectFullMipmapChain(kept.width, kept.height);
        expectLevelsGluBuilds(kept);
    }
}

// The HUD picture is scaled and its levels built on a worker thread: the
// texture must hold what gluBuild2DMipmaps makes of the picture as read.
TEST(Texture, PicturesScaledAheadAreThoseGluScales) {
    TempDirectory directory("zorblax-texture");
    struct Size {
        int width;
        int height;
        unsigned char depth;
    };
    // Shrunk, stretched, both, exactly halved, and already powers of two.
    constexpr Size SIZES[] = {{20, 15, 32}, {40, 30, 24}, {5, 3, 32},  {3, 7, 24},
                              {12, 12, 32}, {6, 10, 24},  {16, 8, 32}, {1, 6, 32}};
    std::vector<std::string> files = {"hud.tga"};
    unsigned state = 4321;
    for (const Size& size : SIZES) {
        // The multiplication comes first, then the division from bits to bytes: 20 * 15 * 32 / 8
        // gives 1200.
        Bytes pixels(static_cast<std::size_t>(size.width * size.height * size.depth / 8));
        for (unsigned char& value : pixels) {
            state = state * 1103515245u + 12345u;
            value = static_cast<unsigned char>(state >> 16);
        }
        files.push_back(
            directory.write(std::to_string(size.width) + "x" + std::to_string(size.height) + ".tga",
                            tga(TYPE_TRUE_COLOUR, size.width, size.height, size.depth, pixels)));
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The same file is read twice: once as it is, to be the source for GLU, and once already
        // scaled, to be loaded.
        const PictureReading read = readTga(file.c_str());
        ASSERT_NE(read.image, nullptr);
        const Image original = *read.image;
        PictureReading scaled = readTgaScaledWithLevels(file.c_str());
        ASSERT_NE(scaled.image, nullptr);
        // A picture scaled ahead must have sides that can be halved evenly down to 1, and must
        // bring its levels along.
        EXPECT_TRUE(isPowerOfTwo(scaled.image->width) && isPowerOfTwo(scaled.image->height));
        EXPECT_FALSE(scaled.mipmapLevels.empty());
        Texture texture;
        texture.load(std::move(scaled));
        // GLU gets the unscaled picture and does its own scaling, so both the scaling and the
        // halving are compared.
        expectLevelsGluBuilds(original);
    }
}

// Binding must work when called directly and when recorded. If bind skipped its OpenGL calls
// because the texture seemed to be bound already, the list would lack them and the second half
// would fail.
TEST(Texture, BindSwitchesTexturingOnAlsoFromADisplayList) {
    const unsigned char pixel[] = {1, 2, 3, 4};
    Texture texture;
    texture.createFromPixels(pixel, PIXEL_FORMAT_RGBA, 1, 1);
    // Both states are cleared first, since createFromPixels has left the texture bound and the
    // check would pass without bind doing anything.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture.bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(stateValue(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.id));

    const GLuint list = glGenLists(1);
    // GL_COMPILE records the commands without running them, so the effect must come from
    // glCallList after the state is cleared again.
    glNewList(list, GL_COMPILE);
    texture.bind();
    glEndList();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glCallList(list);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(stateValue(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture.id));
    glDeleteLists(list, 1);
    glDisable(GL_TEXTURE_2D);
}

// A second call must replace both shared textures with new ones and delete the old pair.
TEST(Texture, BlockTexturesAreReadAgainForEveryGame) {
    loadBlockTextures();
    const unsigned int firstBlock = blockTexture.id;
    const unsigned int firstChrome = chromeTexture.id;
    ASSERT_NE(firstBlock, 0u);
    ASSERT_NE(firstChrome, 0u);
    EXPECT_NE(firstBlock, firstChrome);
    EXPECT_EQ(blockTexture.format, IMAGE_FORMAT_JPEG);
    EXPECT_EQ(chromeTexture.format, IMAGE_FORMAT_JPEG);
    // Two textures have been loaded, so the one to be measured is bound explicitly.
    glBindTexture(GL_TEXTURE_2D, blockTexture.id);
    EXPECT_GT(levelValue(0, GL_TEXTURE_WIDTH), 0);

    loadBlockTextures();
    EXPECT_NE(blockTexture.id, firstBlock);
    EXPECT_NE(chromeTexture.id, firstChrome);
    EXPECT_FALSE(glIsTexture(firstBlock));
    EXPECT_FALSE(glIsTexture(firstChrome));
}

// One picture that cannot be loaded, and the exact text expected on standard output before the
// process ends.
struct UnreadableCase {
    const char* name;
    int format;
    std::optional<Bytes> file; // none: the file is missing
    std::string output;
};

// Each case loads in a child process, which must exit with status 1. Its output goes to a file
// that the parent compares afterwards, since EXPECT_EXIT itself matches just standard error.
TEST(TextureDeathTest, UnreadablePictureEndsTheProcessWithStatusOneNamingTheFile) {
    TempDirectory directory("zorblax-texture");
    // Relative names: the death-test child makes a directory of its own.
    const WorkingDirectory inside(directory.path());
    const std::string missing = "missing";
    const std::string picture = "picture";
    const std::vector<UnreadableCase> cases = {
        {"missing JPEG", IMAGE_FORMAT_JPEG, std::nullopt,
         "Unable to load JPG File!\n" + missing + ": No such file or directory\n"},
        {"missing TGA", IMAGE_FORMAT_TGA, std::nullopt,
         "Unable to load TGA File!Error, MB_OK\n" + missing + ": No such file or directory\n"},
        {"8-bit TGA", IMAGE_FORMAT_TGA, tga(TYPE_GREY, 1, 1, 8, {5}),
         picture + ": not a TGA picture this game can read\n"},
        {"empty TGA", IMAGE_FORMAT_TGA, Bytes{}, picture + ": empty file\n"},
    };
    // The death-test child runs this test again from the start, in a directory of its
    // own: it takes the parent's output file from the environment.
    setenv(CHILD_OUTPUT_VARIABLE, directory.file("stdout.txt").c_str(), 0);
    // The setenv above does not overwrite, so a child that inherits the variable keeps the
    // parent's path although its own temporary directory differs.
    const std::string output = std::getenv(CHILD_OUTPUT_VARIABLE);
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the text of the case before, so that a child that writes nothing cannot pass on
        // old output.
        std::remove(output.c_str());
        if (c.file) {
            directory.write(picture, *c.file);
        }
        const std::string path = c.file ? picture : missing;
        // The statement runs in the child, so reopening stdout leaves the parent's output alone.
        // Both aborts end the child by a signal and not with status 1, so a failed redirection or
        // a load that returns makes the check fail.
        EXPECT_EXIT(
            {
                if (std::freopen(output.c_str(), "w", stdout) == nullptr) {
                    std::abort();
                }
                Texture texture;
                texture.setFormat(c.format);
                texture.load(path.c_str());
                std::abort(); // must not be reached
            },
            testing::ExitedWithCode(1), "");
        EXPECT_EQ(readOutput(output), c.output);
    }
    // Because setenv keeps an existing value, a repeated run in the same process would otherwise
    // use the path of a directory from the run before.
    unsetenv(CHILD_OUTPUT_VARIABLE);
}

} // namespace
