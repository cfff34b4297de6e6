#include "render/watch_line.h"

#include "platform/window.h"
#include "render/ortho_projection.h"
#include "render/tile_font.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// In overlay units: the band's margin round the text, and its gap above the
// picture's bottom edge.
constexpr int BAND_PADDING = 4;
constexpr int BAND_BOTTOM_GAP = 6;
// Dark enough for white text to read over the brightest picture, light enough
// to leave what is under it recognisable.
constexpr float BAND_ALPHA = 0.6f;
constexpr int RGB_BYTES = 3;

// Where a caption goes on the overlay (x right, y down) and what it says.
struct Caption {
    std::string text; // cut to what fits across the picture
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The band's rows, whatever it says.
Caption bandRows() {
    Caption band;
    band.bottom = OVERLAY_HEIGHT - BAND_BOTTOM_GAP;
    band.top = band.bottom - smallFont.glyphHeight() - 2 * BAND_PADDING;
    return band;
}

// Empty, and nowhere, for "".
Caption captionFor(const char* text) {
    Caption caption = bandRows();
    const int advance = smallFont.glyphWidth();
    const int fits = advance > 0 ? (OVERLAY_WIDTH - 2 * BAND_PADDING) / advance : 0;
    caption.text = std::string(text).substr(0, static_cast<std::size_t>(std::max(fits, 0)));
    if (caption.text.empty()) {
        return {};
    }
    const int width = static_cast<int>(caption.text.size()) * advance;
    caption.left = (OVERLAY_WIDTH - width) / 2 - BAND_PADDING;
    caption.right = caption.left + width + 2 * BAND_PADDING;
    return caption;
}

// The window pixels the caption's band touches under the current viewport,
// rounded outwards; OpenGL counts rows from the bottom.
ScreenArea areaOf(const Caption& caption) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double xScale = static_cast<double>(viewport[2]) / OVERLAY_WIDTH;
    const double yScale = static_cast<double>(viewport[3]) / OVERLAY_HEIGHT;
    const int x0 = viewport[0] + static_cast<int>(std::floor(caption.left * xScale));
    const int x1 = viewport[0] + static_cast<int>(std::ceil(caption.right * xScale));
    const int y0 =
        viewport[1] + static_cast<int>(std::floor((OVERLAY_HEIGHT - caption.bottom) * yScale));
    const int y1 =
        viewport[1] + static_cast<int>(std::ceil((OVERLAY_HEIGHT - caption.top) * yScale));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whatever a screen left switched on, the band and the glyphs are drawn
// flat: untextured or plainly textured, unlit, untested, blended, every
// colour channel written, no depth written.
void setFlatDrawing() {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}

// Draws into the current draw buffer; every state changed here, the matrices
// included, is put back.
void drawCaption(const Caption& caption) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // A sphere-mapped screen may leave a texture matrix that would bend the glyphs.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    setFlatDrawing();

    // The band in a projection of its own, popped before the text pushes its
    // own: OpenGL promises a projection stack only two deep.
    pushOrthoProjection(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
    glColor4f(0.0f, 0.0f, 0.0f, BAND_ALPHA);
    glBegin(GL_QUADS);
    glVertex2i(caption.left, caption.top);
    glVertex2i(caption.right, caption.top);
    glVertex2i(caption.right, caption.bottom);
    glVertex2i(caption.left, caption.bottom);
    glEnd();
    popOrthoProjection();

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    std::string shown = caption.text; // drawString lower-cases in place
    smallFont.drawString(&shown[0], caption.left + BAND_PADDING, caption.top + BAND_PADDING);

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

using Pixels = std::vector<unsigned char>;

// From the back buffer, bottom row first.
Pixels readArea(const ScreenArea& area) {
    Pixels pixels(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) *
                  RGB_BYTES);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    glPopAttrib();
    return pixels;
}

// Into the current draw buffer exactly: drawn pixels are fragments, so
// nothing may texture, blend, test or write depth.
void writeArea(const ScreenArea& area, const Pixels& pixels) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    setFlatDrawing();
    glDisable(GL_BLEND);
    glPixelZoom(1.0f, 1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(area.x, area.y);
    glDrawPixels(area.width, area.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopClientAttrib();
    glPopAttrib();
}

// The rows of the picture that any caption's band takes, across the whole
// picture: what a caption of any length may cover.
ScreenArea stripArea() {
    Caption strip = bandRows();
    strip.left = 0;
    strip.right = OVERLAY_WIDTH;
    return areaOf(strip);
}

bool sameArea(const ScreenArea& a, const ScreenArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The strip of the last frame drawWatchLine drew on, as it was before its
// caption: the shown picture's, for as long as that frame is shown.
struct KeptStrip {
    ScreenArea area;
    Pixels under;
};
KeptStrip lastFrame;

} // namespace

void drawWatchLine(const char* text) {
    const ScreenArea strip = stripArea();
    if (strip.width <= 0 || strip.height <= 0) {
        lastFrame = {};
        return;
    }
    // Kept on every frame: a paused watch has no other copy of the picture shown.
    lastFrame = {strip, readArea(strip)};
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_BACK);
    const Caption caption = captionFor(text);
    if (!caption.text.empty()) {
        drawCaption(caption);
    }
    glPopAttrib();
}

bool drawWatchLineOnShownPicture(const char* text) {
    const ScreenArea strip = stripArea();
    if (lastFrame.under.empty() || !sameArea(strip, lastFrame.area)) {
        return false;
    }
    // The front buffer is no place to draw: under Mesa's software rendering
    // it is a stand-in that holds none of the picture shown, and flushing it
    // puts all of it on screen. So the strip is put together in the back
    // buffer, the frame's own pixels and the caption over them, and only it is
    // shown. Without that means, the window system's front buffer is drawn on.
    const bool inBack = gameWindow::canShowPart();
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(inBack ? GL_BACK : GL_FRONT);
    writeArea(strip, lastFrame.under);
    const Caption caption = captionFor(text);
    if (!caption.text.empty()) {
        drawCaption(caption);
    }
    glPopAttrib();
    if (inBack) {
        gameWindow::showPart(strip.x, strip.y, strip.width, strip.height);
    } else {
        glFlush();
    }
    return true;
}

ScreenArea watchLineArea(const char* text) {
    const Caption caption = captionFor(text);
    return caption.text.empty() ? ScreenArea{} : areaOf(caption);
}
