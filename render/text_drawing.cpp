// The drawing side of TileFont: one textured quad per glyph in a display list.
#include "render/tile_font.h"

#include "render/gl_state.h"
#include "render/ortho_projection.h"
#include "render/text_drawing.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* GLYPHS = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr GLsizei LIST_COUNT = 256; // one list name per 8-bit character code
constexpr int NUMBER_BUFFER_BYTES = 16;
constexpr int NUMBER_ADVANCE_SHRINK = 3; // digits sit closer: advance width - width / 3

// The texture each character's list drew last, whichever font built it, and the
// pixel format it was built from: fonts read from the same file hold the same
// glyph pictures, so one texture serves all.
struct GlyphTexture {
    unsigned int id = 0;
    int pixelFormat = 0;
};
GlyphTexture glyphTextures[LIST_COUNT] = {};

// What TextScale sets: 1 draws the font's own size.
float textScale = 1.0f;

// True when the texture was built from pixels of this format and its full-size
// level holds exactly the tile's: its smaller levels and filters are then what a
// fresh build would give. Reading the level back costs far less than a build.
bool textureHolds(const GlyphTexture& texture, const TileImage& tile, int pixelFormat) {
    if (texture.id == 0 || texture.pixelFormat != pixelFormat ||
        glIsTexture(texture.id) != GL_TRUE ||
        (pixelFormat != PIXEL_FORMAT_RGB && pixelFormat != PIXEL_FORMAT_RGBA)) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture.id);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != tile.columns || height != tile.rows) {
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
        (pixelFormat == PIXEL_FORMAT_RGBA ? Image::RGBA_BYTES : Image::RGB_BYTES);
    std::vector<unsigned char> stored(bytes);
    GLint savedAlignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &savedAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(pixelFormat), GL_UNSIGNED_BYTE,
                  stored.data());
    glPixelStorei(GL_PACK_ALIGNMENT, savedAlignment);
    return tile.pixels.size() >= bytes &&
           std::memcmp(stored.data(), tile.pixels.data(), bytes) == 0;
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One glyph list per character from (x, y) of the overlay, `advance` apart,
// translucent and unlit; leaves depth writes off and both faces drawn.
void drawGlyphRow(unsigned int listBase, const char* text, int x, int y, GLfloat advance) {
    pushOrthoProjection(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
    const auto left = static_cast<GLfloat>(x);
    const auto top = static_cast<GLfloat>(y);
    if (textScale != 1.0f) {
        // Sized about (x, y) in the projection, not the model-view matrix: on
        // Mesa, drawing once under a model-view matrix that scales changes a few
        // pixels of every later frame's lit cubes.
        glMatrixMode(GL_PROJECTION);
        glTranslatef(left, top, 0.0f);
        glScalef(textScale, textScale, 1.0f);
        glTranslatef(-left, -top, 0.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    glTranslatef(left, top, 0.0f);
    beginTranslucentOverlay();
    glDisable(GL_LIGHTING);
    for (const char* c = text; *c != '\0'; ++c) {
        glCallList(listBase + static_cast<unsigned char>(*c));
        glTranslatef(advance, 0.0f, 0.0f);
    }
    glEnable(GL_LIGHTING);
    popOrthoProjection();
    glDisable(GL_BLEND);
}

} // namespace

TextScale::TextScale(float scale) : previous(textScale) {
    textScale = scale;
}

TextScale::~TextScale() {
    textScale = previous;
}

void TileFont::buildLists() {
    listBase = glGenLists(LIST_COUNT);
    const auto width = static_cast<GLfloat>(tileWidth);
    const auto height = static_cast<GLfloat>(tileHeight);
    for (const char* glyph = GLYPHS; *glyph != '\0'; ++glyph) {
        const char tag[] = {*glyph, '\0'};
        GlyphTexture& shared = glyphTextures[static_cast<unsigned char>(*glyph)];
        const TileImage tile = readTile(tag);
        // Only the object goes when replaced: its OpenGL texture stays, the list uses it.
        lastTexture = std::make_unique<Texture>();
        if (textureHolds(shared, tile, pixelFormat)) {
            lastTexture->id = shared.id;
        } else {
            lastTexture->createFromPixels(tile.pixels.data(), pixelFormat, tile.columns, tile.rows);
            shared = {lastTexture->id, pixelFormat};
        }
        glNewList(listBase + static_cast<unsigned char>(*glyph), GL_COMPILE);
        lastTexture->bind();
        // Texture row 0 (the tile's first stored row) is the glyph's top edge.
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(width, 0.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(width, height);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, height);
        glEnd();
        glEndList();
    }
}

void TileFont::drawString(char* text, int x, int y) {
    for (char* c = text; *c != '\0'; ++c) {
        *c = lowerCase(*c);
    }
    drawGlyphRow(listBase, text, x, y, static_cast<GLfloat>(tileWidth));
}

void TileFont::drawNumber(int value, int x, int y) {
    char digits[NUMBER_BUFFER_BYTES];
    std::snprintf(digits, sizeof digits, "%d", value);
    const auto advance = static_cast<GLfloat>(tileWidth - tileWidth / NUMBER_ADVANCE_SHRINK);
    drawGlyphRow(listBase, digits, x, y, advance);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}
