#include "render/texture.h"

#include "assets/jpeg_reader.h"
#include "assets/tga_reader.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

static_assert(PIXEL_FORMAT_RGB == GL_RGB && PIXEL_FORMAT_RGBA == GL_RGBA,
              "pixel format codes are OpenGL's");

namespace {

constexpr const char* NO_FORMAT_MESSAGE =
    "this IS NOT GIVEN A VALID PICTURE FORMAT, SAY EITHER JPG OR TGA WHEN LOADING\n";

constexpr const char* BLOCK_TEXTURE_FILE = "redBlock.jpg";
constexpr const char* CHROME_TEXTURE_FILE = "chrome.jpg";

// Pixels from memory (the font's tiles) always get an alpha channel.
constexpr int PIXEL_TEXTURE_COMPONENTS = Image::RGBA_BYTES;
constexpr GLint PACKED_ROWS_ALIGNMENT = 1;

void uploadMipmaps(int components, int width, int height, GLenum pixelFormat,
                   const unsigned char* pixels) {
    // Image rows are tightly packed; OpenGL's default would read RGB rows whose
    // length is not a multiple of 4 bytes skewed. Others keep their alignment.
    GLint savedAlignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, PACKED_ROWS_ALIGNMENT);
    gluBuild2DMipmaps(GL_TEXTURE_2D, components, width, height, pixelFormat, GL_UNSIGNED_BYTE,
                      pixels);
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
    std::unique_ptr<Image> image;
    switch (format) {
    case IMAGE_FORMAT_NONE:
        std::fputs(NO_FORMAT_MESSAGE, stdout);
        return;
    case IMAGE_FORMAT_JPEG:
        image = loadJpeg(fileName);
        break;
    case IMAGE_FORMAT_TGA:
        image = loadTga(fileName);
        break;
    default:
        return;
    }
    if (image == nullptr) {
        std::exit(EXIT_SUCCESS); // the reader has said why, if it could
    }
    // A TGA keeps its alpha channel; a JPEG always comes as RGB.
    const GLenum pixelFormat = image->bytesPerPixel == Image::RGBA_BYTES ? GL_RGBA : GL_RGB;
    replaceName();
    uploadMipmaps(image->bytesPerPixel, image->width, image->height, pixelFormat,
                  image->pixels.data());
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
