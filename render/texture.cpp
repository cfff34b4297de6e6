#include "render/texture.h"

#include "assets/jpeg_reader.h"
#include "assets/tga_reader.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

bool isPowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// One mipmap level from the one above, as GLU's box filter makes it: the rounded
// mean of each 2 x 2 block, or the truncated mean of each pair once one side is 1.
// `to` may be `from`: every output byte lies before the input bytes still unread.
void halveLevel(const unsigned char* from, unsigned char* to, int width, int height,
                int bytesPerPixel) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
    if (width == 1 || height == 1) {
        const std::size_t step = width == 1 ? rowBytes : static_cast<std::size_t>(bytesPerPixel);
        const int pairs = (width == 1 ? height : width) / 2;
        for (int p = 0; p < pairs; ++p) {
            const unsigned char* a = from + 2 * static_cast<std::size_t>(p) * step;
            for (int k = 0; k < bytesPerPixel; ++k) {
                *to++ = static_cast<unsigned char>((a[k] + a[k + step]) / 2);
            }
        }
        return;
    }
    const std::size_t pixel = static_cast<std::size_t>(bytesPerPixel);
    for (int y = 0; y < height / 2; ++y) {
        const unsigned char* top = from + 2 * static_cast<std::size_t>(y) * rowBytes;
        const unsigned char* bottom = top + rowBytes;
        for (int x = 0; x < width / 2; ++x) {
            for (std::size_t k = 0; k < pixel; ++k) {
                *to++ = static_cast<unsigned char>(
                    (top[k] + top[k + pixel] + bottom[k] + bottom[k + pixel] + 2) / 4);
            }
            top += 2 * pixel;
            bottom += 2 * pixel;
        }
    }
}

void uploadMipmaps(int components, int width, int height, GLenum pixelFormat,
                   const unsigned char* pixels) {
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
        // The same levels as gluBuild2DMipmaps, built in one buffer without its copies,
        // into storage made once for all of them: level by level, the renderer would
        // move the whole texture into a larger one when the second level arrives.
        const int bytesPerPixel = pixelFormat == GL_RGBA ? Image::RGBA_BYTES : Image::RGB_BYTES;
        int levels = 1;
        while ((std::max(width, height) >> levels) > 0) {
            ++levels;
        }
        glTexStorage2D(GL_TEXTURE_2D, levels, components == Image::RGBA_BYTES ? GL_RGBA8 : GL_RGB8,
                       width, height);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixelFormat, GL_UNSIGNED_BYTE,
                        pixels);
        std::vector<unsigned char> level;
        const unsigned char* above = pixels;
        for (int index = 1; width > 1 || height > 1; ++index) {
            if (level.empty()) {
                level.resize(static_cast<std::size_t>(std::max(width / 2, 1)) *
                             static_cast<std::size_t>(std::max(height / 2, 1)) * bytesPerPixel);
            }
            halveLevel(above, level.data(), width, height, bytesPerPixel);
            above = level.data();
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
            glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, width, height, pixelFormat,
                            GL_UNSIGNED_BYTE, level.data());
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
    uploadMipmaps(image.bytesPerPixel, image.width, image.height, pixelFormat, image.pixels.data());
    setTrilinearFilters();
}

void Texture::createFromPixels(const unsigned char* pixels, int pixelFormat, int width,
                               int height) {
    replaceName();
    if (pixelFormat == PIXEL_FORMAT_RGB || pixelFormat == PIXEL_FORMAT_RGBA) {
        uploadMipmaps(PIXEL_TEXTURE_COMPONENTS, width, height, static_cast<GLenum>(pixelFormat),
                      pixels);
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
}
