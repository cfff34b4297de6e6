/*
 * Copies rectangles of the back buffer into client memory and draws them back. The menu asks holds
 * first, restores on a match, and otherwise draws the areas and calls keep. Only the rectangles
 * are compared, so when the picture inside them changes, forget must be called before the next
 * holds.
 */
#include "render/kept_areas.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

namespace {

// Four bytes a pixel in the order llvmpipe stores them: no conversion either way,
// and every row is aligned whatever the area's width.
constexpr GLenum KEPT_FORMAT = GL_BGRA;
constexpr GLenum KEPT_TYPE = GL_UNSIGNED_BYTE;

bool sameArea(const ScreenArea& a, const ScreenArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

} // namespace

void KeptAreas::keep(const ScreenArea* areas, int count) {
    kept.clear();
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glReadBuffer(GL_BACK);
    for (int i = 0; i < count; ++i) {
        const ScreenArea& area = areas[i];
        // One 32-bit element per pixel, so a 10 x 5 area takes 50; widening each side first keeps
        // the product from overflowing int.
        Kept copy{area, std::vector<std::uint32_t>(static_cast<std::size_t>(area.width) *
                                                   static_cast<std::size_t>(area.height))};
        glReadPixels(area.x, area.y, area.width, area.height, KEPT_FORMAT, KEPT_TYPE,
                     copy.pixels.data());
        kept.push_back(std::move(copy));
    }
    glPopAttrib();
}

bool KeptAreas::holds(const ScreenArea* areas, int count) const {
    if (static_cast<int>(kept.size()) != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Order counts too: the same areas listed in another order do not match.
        if (!sameArea(kept[static_cast<std::size_t>(i)].area, areas[i])) {
            return false;
        }
    }
    return true;
}

void KeptAreas::restore() const {
    // Drawn pixels are fragments: nothing may texture, blend, test or write depth.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    for (const Kept& copy : kept) {
        // Window coordinates bypass the matrices and the viewport; the raster position moved here
        // is put back through GL_CURRENT_BIT.
        glWindowPos2i(copy.area.x, copy.area.y);
        glDrawPixels(copy.area.width, copy.area.height, KEPT_FORMAT, KEPT_TYPE, copy.pixels.data());
    }
    glPopAttrib();
}

void KeptAreas::forget() {
    kept.clear();
}
