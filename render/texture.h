// One mipmapped OpenGL texture, read from a JPEG or TGA file or built from pixels.
#pragma once

// How load reads a file: the code alone decides, never the file name.
constexpr int IMAGE_FORMAT_NONE = 0;
constexpr int IMAGE_FORMAT_JPEG = 1;
constexpr int IMAGE_FORMAT_TGA = 2;

class Texture {
public:
    Texture();
    void setFormat(int code);
    void load(const char* fileName);
    void bind();

private:
    unsigned int id = 0;
    int format = 0;
};

extern Texture blockTexture;
extern Texture chromeTexture;

void loadBlockTextures();
