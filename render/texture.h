// One mipmapped OpenGL texture, read from a JPEG or TGA file or built from pixels.
#pragma once

#include "assets/image.h"
#include "assets/picture_reading.h"

// How load reads a file: the code alone decides, never the file name.
constexpr int IMAGE_FORMAT_NONE = 0;
constexpr int IMAGE_FORMAT_JPEG = 1;
constexpr int IMAGE_FORMAT_TGA = 2;

class Texture {
  public:
    Texture();
    void setFormat(int code);
    // Reads the file with the reader `format` names and builds the texture, left
    // bound. A file the reader cannot give ends the process with status 1 (the
    // reader names the file and the reason).
    void load(const char* fileName);
    // The same from a picture already read (by readJpeg or readTga): prints the
    // reader's lines, then ends the process with status 1 if it gave no picture.
    void load(PictureReading reading);
    // Builds the texture, left bound, from width x height tightly packed pixels
    // (PIXEL_FORMAT_RGB or PIXEL_FORMAT_RGBA, one byte per channel); the pixels stay
    // the caller's. Any other layout leaves the texture without an image.
    void createFromPixels(const unsigned char* pixels, int pixelFormat, int width, int height);
    // Switches 2D texturing on and binds the texture; both are recorded when a
    // display list is being compiled.
    void bind();

    unsigned int id = 0; // OpenGL texture name; 0 until load or createFromPixels
    int format = IMAGE_FORMAT_NONE;

  private:
    // Gives the texture a fresh name and binds it, releasing the one it held.
    void replaceName();
};

// The sphere-map pictures of the cubes; the menu's bar and tori reflect the chrome too.
constexpr const char* BLOCK_TEXTURE_FILE = "redBlock.jpg";
constexpr const char* CHROME_TEXTURE_FILE = "chrome.jpg";

extern Texture blockTexture;
extern Texture chromeTexture;

// Reads "redBlock.jpg" into blockTexture and "chrome.jpg" into chromeTexture; every
// new game calls it again.
void loadBlockTextures();
