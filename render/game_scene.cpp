#include "render/game_scene.h"

#include "assets/tga_reader.h"

#include "game/brick.h"
#include "platform/window.h"
#include "render/gl_state.h"
#include "render/ortho_projection.h"
#include "render/screen_area.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

int displayStyle = 0;
float boardAngle = 0.0f;
float previewAngle = 0.0f;
HudInfo hudInfo = {0, 0};

namespace {

constexpr int HUD_FONT_WIDTH = 16;
constexpr int HUD_FONT_HEIGHT = 20;
constexpr int SCORE_X = 50;
constexpr int SCORE_Y = 118;

constexpr double BOARD_SPIN_PER_FRAME = 0.1;
constexpr double PREVIEW_SPIN_PER_FRAME = 0.3;
constexpr float BOARD_ALPHA = 0.9f;
constexpr float PREVIEW_ALPHA = 0.4f;

struct Vector3 {
    float x, y, z;
};

struct DisplayStyle {
    Texture* texture;
    Vector3 spinAxis;
};

const DisplayStyle DISPLAY_STYLES[DISPLAY_STYLE_COUNT] = {
    {&blockTexture, {0.0f, 1.0f, 0.0f}},
    {&blockTexture, {1.0f, 1.0f, 1.0f}},
    {&chromeTexture, {1.0f, 1.0f, 1.0f}},
    {&chromeTexture, {0.0f, 1.0f, 0.0f}},
};

// The next brick in its starting shape, to the right of the board.
struct PreviewShape {
    Vector3 base;
    float cells[BRICK_CELL_COUNT][2];
};

const PreviewShape PREVIEW_SHAPES[BRICK_KIND_COUNT] = {
    {{-0.45f, 1.95f, -5.0f}, {{2.6f, -1.0f}, {2.6f, -1.2f}, {2.8f, -1.2f}, {2.8f, -1.4f}}},
    {{-0.45f, 1.9f, -5.0f}, {{2.4f, -1.2f}, {2.6f, -1.2f}, {2.8f, -1.2f}, {3.0f, -1.2f}}},
    {{-0.45f, 2.0f, -5.0f}, {{2.6f, -1.2f}, {2.8f, -1.2f}, {2.6f, -1.4f}, {2.8f, -1.4f}}},
    {{-0.45f, 1.9f, -5.0f}, {{2.8f, -1.0f}, {2.8f, -1.2f}, {2.6f, -1.2f}, {2.6f, -1.4f}}},
    {{-0.55f, 1.75f, -5.0f}, {{2.8f, -1.0f}, {2.8f, -1.2f}, {2.6f, -1.2f}, {3.0f, -1.2f}}},
    {{-0.35f, 1.8f, -5.0f}, {{2.8f, -1.0f}, {2.4f, -1.2f}, {2.6f, -1.2f}, {2.8f, -1.2f}}},
    {{-0.35f, 1.8f, -5.0f}, {{2.4f, -1.0f}, {2.4f, -1.2f}, {2.6f, -1.2f}, {2.8f, -1.2f}}},
};

void setFrontDiffuse(float alpha) {
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, alpha};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}

// Translucent sphere-mapped drawing: the pictures act as reflections on the cubes.
void beginTranslucentSphereMap() {
    beginTranslucent();
    beginSphereMap();
}

// The viewport (x, y, width, height) and the size of the bound texture's first
// level, which the overlay is stretched over it from.
struct TextureOverViewport {
    GLint viewport[4] = {0, 0, 0, 0};
    GLint textureWidth = 0;
    GLint textureHeight = 0;
};

TextureOverViewport boundTextureOverViewport() {
    TextureOverViewport stretch;
    glGetIntegerv(GL_VIEWPORT, stretch.viewport);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &stretch.textureWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &stretch.textureHeight);
    return stretch;
}

// Whether the bound texture, stretched over the whole viewport, is magnified
// everywhere: then its first level alone makes every pixel.
bool coversViewportMagnified() {
    const TextureOverViewport stretch = boundTextureOverViewport();
    return stretch.viewport[2] >= stretch.textureWidth &&
           stretch.viewport[3] >= stretch.textureHeight;
}

// Bilinear filtering reads the two texels nearest a pixel's centre each way;
// one texel and one pixel more each way absorb the rounding of the mapping.
constexpr double TEXEL_MARGIN = 1.5;
constexpr int PIXEL_MARGIN = 1;

// The window pixels whose magnified, bilinearly filtered texel footprint lies
// wholly inside `area` of the bound texture's first level, stretched over the
// viewport; empty when there are none. Blending a fully transparent texel
// leaves the pixel as it was.
ScreenArea clearWindowArea(const PixelArea& area) {
    if (area.width <= 0 || area.height <= 0) {
        return {};
    }
    const TextureOverViewport stretch = boundTextureOverViewport();
    const GLint* viewport = stretch.viewport;
    const GLint textureWidth = stretch.textureWidth;
    const GLint textureHeight = stretch.textureHeight;
    if (textureWidth <= 0 || textureHeight <= 0) {
        return {};
    }
    // The first pixel (from `origin`) whose centre maps at or past `texel`, and
    // the one past the last whose centre maps before `texelEnd`.
    const auto firstAtOrPast = [](double texel, int texels, int origin, int pixels) {
        return static_cast<int>(std::ceil(texel * pixels / texels + origin - 0.5));
    };
    const int x0 =
        firstAtOrPast(area.x + TEXEL_MARGIN, textureWidth, viewport[0], viewport[2]) + PIXEL_MARGIN;
    const int x1 =
        firstAtOrPast(area.x + area.width - TEXEL_MARGIN, textureWidth, viewport[0], viewport[2]) -
        PIXEL_MARGIN;
    // Stored rows run upwards from the bottom edge, as window rows do.
    const int y0 = firstAtOrPast(area.y + TEXEL_MARGIN, textureHeight, viewport[1], viewport[3]) +
                   PIXEL_MARGIN;
    const int y1 = firstAtOrPast(area.y + area.height - TEXEL_MARGIN, textureHeight, viewport[1],
                                 viewport[3]) -
                   PIXEL_MARGIN;
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

BoardView::BoardView() {
    loadBlockTextures();
}

void BoardView::nextStyle() {
    displayStyle = (displayStyle + 1) % DISPLAY_STYLE_COUNT;
}

void BoardView::drawFrame(const int* grid, int columns, int rows, int score, int nextKind) {
    clearWholeWindow();
    glLoadIdentity();
    glDepthMask(GL_TRUE);
    endSphereMap();
    glDisable(GL_BLEND);

    hudInfo.score = score;
    hudInfo.nextKind = nextKind;

    glLoadIdentity();
    glTranslatef(static_cast<float>(BOARD_ORIGIN_X), static_cast<float>(BOARD_ORIGIN_Y),
                 static_cast<float>(BOARD_ORIGIN_Z));
    glColor3f(1.0f, 1.0f, 1.0f);
    setFrontDiffuse(BOARD_ALPHA);
    blockTexture.bind();
    beginTranslucentSphereMap();

    // Bottom rows first, left to right: the order the translucent cubes blend in.
    const DisplayStyle& style = DISPLAY_STYLES[displayStyle];
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = 0; column < columns; ++column) {
            if (grid[row * columns + column] == 0) {
                continue;
            }
            glPushMatrix();
            style.texture->bind();
            glTranslatef(static_cast<float>(column * CELL_PITCH),
                         static_cast<float>(row * CELL_PITCH * -1.0), 0.0f);
            glRotatef(boardAngle, style.spinAxis.x, style.spinAxis.y, style.spinAxis.z);
            glutSolidCube(CELL_PITCH);
            glPopMatrix();
        }
    }

    endSphereMap();
    gameScene->drawOverlay(&hudInfo);
    gameWindow::swapBuffers();

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    boardAngle = static_cast<float>(boardAngle + BOARD_SPIN_PER_FRAME);
}

void BoardView::pausedFrame(int, const PauseInfo&, bool) {}

void BoardView::countdownFrame(const int*, int, int, int, int, int) {}

GameScene::GameScene() : hudFont(HUD_FONT_WIDTH, HUD_FONT_HEIGHT) {}

void GameScene::loadHudImage(const char* fileName) {
    loadHudImage(readTga(fileName));
}

void GameScene::loadHudImage(PictureReading reading) {
    hudTexture.setFormat(IMAGE_FORMAT_TGA);
    hudTexture.load(std::move(reading));
    // Read back from the texture: its first level is the picture as scaled.
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> alpha(static_cast<std::size_t>(std::max(width, 0)) *
                                     static_cast<std::size_t>(std::max(height, 0)));
    if (alpha.empty()) {
        hudClearArea = {};
        return;
    }
    GLint packAlignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    hudClearArea = largestClearArea(alpha.data(), width, height);
}

void GameScene::bindHudTexture() {
    hudTexture.bind();
}

void GameScene::buildFontLists() {
    hudFont.buildLists();
}

void GameScene::drawOverlay(const HudInfo* info) {
    glLoadIdentity();
    // Left in force on return: drawHud pops it once the score is drawn.
    pushOrthoProjection(0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT);
    beginTranslucentOverlay();
    glDisable(GL_LIGHTING);

    bindHudTexture();
    // The picture lies on the near plane, in front of every cube, so its depth
    // test passes everywhere; skipping it spares a depth read per screen pixel.
    const bool depthTested = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    // In a window at least as large as the picture no pixel reaches its
    // mipmaps, so plain linear filtering gives the same pixels for less work.
    GLint minFilter = GL_LINEAR_MIPMAP_LINEAR;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    const bool magnified = coversViewportMagnified();
    if (magnified) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    drawOverlayQuad(magnified);
    if (magnified) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    }
    if (depthTested) {
        glEnable(GL_DEPTH_TEST);
    }

    glEnable(GL_LIGHTING);
    drawHud(info);
}

void GameScene::drawOverlayQuad(bool magnified) {
    const auto drawQuad = [] {
        // The picture's first stored row runs along the bottom edge: a TGA stored
        // bottom row first shows upright.
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2i(0, OVERLAY_HEIGHT);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2i(OVERLAY_WIDTH, OVERLAY_HEIGHT);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2i(OVERLAY_WIDTH, 0);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2i(0, 0);
        glEnd();
    };
    const ScreenArea clear = magnified ? clearWindowArea(hudClearArea) : ScreenArea{};
    if (clear.width <= 0 || clear.height <= 0 || glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
        drawQuad();
        return;
    }
    // The same quad, so every pixel gets the same texture coordinates, cut by
    // the scissor into the bands around the clear area.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int left = viewport[0];
    const int bottom = viewport[1];
    const int right = viewport[0] + viewport[2];
    const int top = viewport[1] + viewport[3];
    const ScreenArea bands[] = {
        {left, bottom, right - left, clear.y - bottom},
        {left, clear.y + clear.height, right - left, top - (clear.y + clear.height)},
        {left, clear.y, clear.x - left, clear.height},
        {clear.x + clear.width, clear.y, right - (clear.x + clear.width), clear.height},
    };
    GLint savedBox[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, savedBox);
    glEnable(GL_SCISSOR_TEST);
    for (const ScreenArea& band : bands) {
        if (band.width > 0 && band.height > 0) {
            glScissor(band.x, band.y, band.width, band.height);
            drawQuad();
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glScissor(savedBox[0], savedBox[1], savedBox[2], savedBox[3]);
}

void GameScene::drawHud(const HudInfo* info) {
    hudFont.drawNumber(info->score, SCORE_X, SCORE_Y);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    popOrthoProjection();

    if (info->nextKind >= 0 && info->nextKind < BRICK_KIND_COUNT) {
        const PreviewShape& shape = PREVIEW_SHAPES[info->nextKind];
        glLoadIdentity();
        glTranslatef(shape.base.x, shape.base.y, shape.base.z);
        glColor3f(1.0f, 1.0f, 1.0f);
        blockTexture.bind();
        setFrontDiffuse(PREVIEW_ALPHA);
        beginTranslucentSphereMap();
        for (const auto& cell : shape.cells) {
            glPushMatrix();
            glTranslatef(cell[0], cell[1], 0.0f);
            glRotatef(previewAngle, 0.0f, 1.0f, 0.0f);
            glutSolidCube(CELL_PITCH);
            glPopMatrix();
        }
    }

    endSphereMap();
    previewAngle = static_cast<float>(previewAngle + PREVIEW_SPIN_PER_FRAME);
}
