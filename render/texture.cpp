#include "render/texture.h"

// Placeholder until the picture readers land.
Texture::Texture() {}
void Texture::setFormat(int code) { format = code; }
void Texture::load(const char*) {}
void Texture::bind() {}
void loadBlockTextures() {}
