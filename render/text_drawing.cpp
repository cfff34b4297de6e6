// The drawing side of TileFont: one textured quad per glyph in a display list.
#include "render/tile_font.h"

#include "render/gl_state.h"
#include "render/ortho_projection.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr const char* GLYPHS = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr GLsizei LIST_COUNT = 256; // one list name per 8-bit character code
constexpr int NUMBER_BUFFER_BYTES = 16;
constexpr int NUMBER_ADVANCE_SHRINK = 3; // digits sit closer: advance width - width / 3

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One glyph list per character from (x, y) of the overlay, `advance` apart,
// translucent and unlit; leaves depth writes off and both faces drawn.
void drawGlyphRow(unsigned int listBase, const char* text, int x, int y, GLfloat advance) {
    pushOrthoProjection(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
    glTranslatef(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0.0f);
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

void TileFont::buildLists() {
    listBase = glGenLists(LIST_COUNT);
    const auto width = static_cast<GLfloat>(tileWidth);
    const auto height = static_cast<GLfloat>(tileHeight);
    for (const char* glyph = GLYPHS; *glyph != '\0'; ++glyph) {
        const char tag[] = {*glyph, '\0'};
        // Only the object goes: its OpenGL texture stays, the list below uses it.
        lastTexture = findTag(tag);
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
