#include "render/texture.h"

#include "assets/jpeg_reader.h"
#include "assets/picture_levels.h"
#include "assets/tga_reader.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

static_assert(PIXEL_FORMAT_RGB == GL_RGB && PIXEL_FORMAT_RGBA == GL_RGBA,
              "pixel format codes are OpenGL's");

namespace {

constexpr const char* NO_FORMAT_MESSAGE =
    "this IS NOT GIVEN A VALID PICTURE FORMAT, SAY EITHER JPG OR TGA WHEN LOADING\n";

// Pixels from memory (the font's tiles) always get an alpha channel.
constexpr int PIXEL_TEXTURE_COMPONENTS = Image::RGBA_BYTES;
constexpr GLint PACKED_ROWS_ALIGNMENT = 1;
constexpr GLint DEFAULT_MAX_LEVEL = 1000; // OpenGL's initial GL_TEXTURE_MAX_LEVEL

// `levels` are the picture's levels below the first as buildMipmapLevels gives
// them, or null to have them built here.
void uploadMipmaps(int components, int width, int height, GLenum pixelFormat,
                   const unsigned char* pixels, const unsigned char* levels) {
    // Image rows are tightly packed; OpenGL's default would read RGB rows whose
    // length is not a multiple of 4 bytes skewed. Others keep their alignment.
    GLint savedAlignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, PACKED_ROWS_ALIGNMENT);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > largest || height > largest) {
        // GLU first scales such pictures to a size the texture can take, then gives
        // the levels one by one. A maximum level no picture can reach, set while it
        // does, makes the renderer hold room for all of them from the first instead
        // of moving the texture when the second arrives; it changes no level.
        int deepestLevel = 0;
        while ((largest >> (deepestLevel + 1)) > 0) {
            ++deepestLevel;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, deepestLevel);
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, pixelFormat, GL_UNSIGNED_BYTE,
                          pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, DEFAULT_MAX_LEVEL);
    } else {
        // The same levels as gluBuild2DMipmaps, built without its copies, into
        // storage made once for all of them: level by level, the renderer would
        // move the whole texture into a larger one when the second level arrives.
        const int bytesPerPixel = pixelFormat == GL_RGBA ? Image::RGBA_BYTES : Image::RGB_BYTES;
        std::vector<unsigned char> built;
        if (levels == nullptr) {
            built = buildMipmapLevels(pixels, width, height, bytesPerPixel);
            levels = built.data();
        }
        int levelCount = 1;
        while ((std::max(width, height) >> levelCount) > 0) {
            ++levelCount;
        }
        glTexStorage2D(GL_TEXTURE_2D, levelCount,
                       components == Image::RGBA_BYTES ? GL_RGBA8 : GL_RGB8, width, height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixelFormat, GL_UNSIGNED_BYTE,
                        pixels);
        const unsigned char* level = levels;
        for (int index = 1; index < levelCount; ++index) {
            glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, std::max(width >> index, 1),
                            std::max(height >> index, 1), pixelFormat, GL_UNSIGNED_BYTE, level);
            level += mipmapLevelBytes(width, height, bytesPerPixel, index);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
}

void setTrilinearFilters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

} // namespace

Texture::Texture() = default;

void Texture::setFormat(int code) {
    format = code;
}

void Texture::replaceName() {
    // The new name is taken before the old one is freed, so it never equals it.
    GLuint fresh = 0;
    glGenTextures(1, &fresh);
    if (id != 0) {
        glDeleteTextures(1, &id);
    }
    id = fresh;
    glBindTexture(GL_TEXTURE_2D, id);
}

void Texture::load(const char* fileName) {
    if (fileName == nullptr) {
        return;
    }
    switch (format) {
    case IMAGE_FORMAT_NONE:
        std::fputs(NO_FORMAT_MESSAGE, stdout);
        return;
    case IMAGE_FORMAT_JPEG:
        load(readJpeg(fileName));
        return;
    case IMAGE_FORMAT_TGA:
        load(readTga(fileName));
        return;
    default:
        return;
    }
}

void Texture::load(PictureReading reading) {
    printReaderLines(reading);
    if (reading.image == nullptr) {
        std::exit(EXIT_FAILURE); // the reader has said which file and why
    }
    const Image& image = *reading.image;
    // A TGA keeps its alpha channel; a JPEG always comes as RGB.
    const GLenum pixelFormat = image.bytesPerPixel == Image::RGBA_BYTES ? GL_RGBA : GL_RGB;
    replaceName();
    // Levels built on a worker thread are used only if they belong to this picture.
    const bool levelsBuilt = !reading.mipmapLevels.empty() &&
                             reading.mipmapLevels.size() ==
                                 mipmapLevelsBytes(image.width, image.height, image.bytesPerPixel);
    uploadMipmaps(image.bytesPerPixel, image.width, image.height, pixelFormat, image.pixels.data(),
                  levelsBuilt ? reading.mipmapLevels.data() : nullptr);
    setTrilinearFilters();
}

void Texture::createFromPixels(const unsigned char* pixels, int pixelFormat, int width,
                               int height) {
    replaceName();
    if (pixelFormat == PIXEL_FORMAT_RGB || pixelFormat == PIXEL_FORMAT_RGBA) {
        uploadMipmaps(PIXEL_TEXTURE_COMPONENTS, width, height, static_cast<GLenum>(pixelFormat),
                      pixels, nullptr);
    }
    setTrilinearFilters();
}

void Texture::bind() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
}

void loadBlockTextures() {
    blockTexture.setFormat(IMAGE_FORMAT_JPEG);
    blockTexture.load(BLOCK_TEXTURE_FILE);
    chromeTexture.setFormat(IMAGE_FORMAT_JPEG);
    chromeTexture.load(CHROME_TEXTURE_FILE);
    // Free pages the frames before left among the heap's live blocks stay
    // resident until handed back; once a game, that keeps a long session's
    // memory from stepping up. (Once: every frame would refault them.)
    malloc_trim(0);
}
