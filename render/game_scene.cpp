#include "render/game_scene.h"

#include "assets/tga_reader.h"

#include "game/brick.h"
#include "game/game.h"
#include "platform/window.h"
#include "render/gl_state.h"
#include "render/ortho_projection.h"
#include "render/screen_area.h"
#include "render/text_colours.h"
#include "render/text_drawing.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
constexpr int NO_PREVIEW = -1;

// The text over the field is the HUD font's, these times its tile.
constexpr float COUNT_SCALE = 4.0f;
constexpr float PAUSE_TITLE_SCALE = 2.0f;
constexpr float PAUSE_LINE_SCALE = 0.75f;
// In the pause screen's lines' height: from one line's top to the next line's,
// and the gaps under the title and between the keys and the settings.
constexpr double PAUSE_LINE_PITCH = 1.25;
constexpr double PAUSE_GAP = 1.0;
// Room for the longest text drawn over the field, its zero byte included.
constexpr int FIELD_TEXT_BYTES = 16;

// What the keys do while paused: the key at the left, what it does at the right.
struct PauseKey {
    const char* key;
    const char* does;
};
constexpr PauseKey PAUSE_KEYS[] = {
    {"P", "RESUME"},       {"ESC", "END GAME"}, {"UP DOWN", "CHOOSE"},
    {"LEFT RIGHT", "SET"}, {"M", "MUSIC"},      {"F11", "FULLSCREEN"},
};
constexpr int PAUSE_KEY_COUNT = static_cast<int>(sizeof PAUSE_KEYS / sizeof PAUSE_KEYS[0]);
// In the order of PauseLine.
constexpr const char* PAUSE_LINE_NAMES[PAUSE_LINE_COUNT] = {"MUSIC", "EFFECTS", "AUTO PAUSE"};
constexpr const char* PAUSE_TITLE = "PAUSED";
constexpr const char* SETTING_ON = "ON";
constexpr const char* SETTING_OFF = "OFF";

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

// Where the field's inner cells lie on the overlay: all but the walls Board
// builds (its first and last column and its last row), each cell to its cube's
// centre plane. Asked while the scene's projection is in force, as the cubes
// are drawn under it: with the identity model-view matrix moved to the board's
// origin. The overlay space is stretched over the viewport as the scene is, so
// projecting into a 640 x 480 viewport gives overlay units (rows run up there).
OverlayBox innerFieldOnOverlay(int columns, int rows) {
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint overlay[4] = {0, 0, OVERLAY_WIDTH, OVERLAY_HEIGHT};
    const auto project = [&](double eyeX, double eyeY, double& x, double& y) {
        GLdouble depth = 0.0;
        gluProject(eyeX, eyeY, BOARD_ORIGIN_Z, identity, projection, overlay, &x, &y, &depth);
        y = OVERLAY_HEIGHT - y;
    };
    const double half = CELL_PITCH / 2.0;
    OverlayBox box;
    project(BOARD_ORIGIN_X + CELL_PITCH - half, BOARD_ORIGIN_Y + half, box.left, box.top);
    project(BOARD_ORIGIN_X + (columns - 2) * CELL_PITCH + half,
            BOARD_ORIGIN_Y - (rows - 2) * CELL_PITCH - half, box.right, box.bottom);
    return box;
}

} // namespace

BoardView::BoardView() {
    loadBlockTextures();
}

void BoardView::nextStyle() {
    displayStyle = (displayStyle + 1) % DISPLAY_STYLE_COUNT;
}

void BoardView::drawFrame(const int* grid, int columns, int rows, int score, int nextKind) {
    drawPlayFrame(grid, columns, rows, {score, nextKind}, {});
    boardAngle = static_cast<float>(boardAngle + BOARD_SPIN_PER_FRAME);
    previewAngle = static_cast<float>(previewAngle + PREVIEW_SPIN_PER_FRAME);
}

void BoardView::countdownFrame(const int* grid, int columns, int rows, int score, int nextKind,
                               int count) {
    FieldText text;
    text.count = count;
    drawPlayFrame(grid, columns, rows, {score, nextKind}, text);
}

void BoardView::pausedFrame(const int* grid, int columns, int rows, int score,
                            const PauseInfo& info, bool changed) {
    if (!changed && pauseShown && refreshesSincePauseShown < gameWindow::STILL_REDRAW_REFRESHES &&
        !gameWindow::pictureLost()) {
        gameWindow::waitForNextRefresh();
        ++refreshesSincePauseShown;
        return;
    }
    FieldText text;
    text.pause = &info;
    drawGameFrame(grid, columns, rows, Cubes::WallsOnly, {score, NO_PREVIEW}, text);
    pauseShown = true;
    refreshesSincePauseShown = 1;
}

void BoardView::drawPlayFrame(const int* grid, int columns, int rows, const HudInfo& hud,
                              const FieldText& text) {
    // A pause that follows shows itself at once, whatever its caller says.
    pauseShown = false;
    drawGameFrame(grid, columns, rows, Cubes::All, hud, text);
}

void BoardView::drawGameFrame(const int* grid, int columns, int rows, Cubes cubes,
                              const HudInfo& hud, FieldText text) {
    clearWholeWindow();
    glLoadIdentity();
    glDepthMask(GL_TRUE);
    endSphereMap();
    glDisable(GL_BLEND);

    hudInfo = hud;
    const bool overField = text.count > 0 || text.pause != nullptr;
    if (overField) {
        text.field = innerFieldOnOverlay(columns, rows);
    }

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
            const int cell = grid[row * columns + column];
            if (cell == CELL_EMPTY || (cubes == Cubes::WallsOnly && cell != CELL_WALL)) {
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
    gameScene->drawOverlay(&hudInfo, overField ? &text : nullptr);
    gameWindow::swapBuffers();

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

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

void GameScene::drawOverlay(const HudInfo* info, const FieldText* overField) {
    glLoadIdentity();
    // Left in force on return: drawHudWith pops it once the score and the text
    // over the field are drawn.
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
    drawHudWith(info, overField);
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
    drawHudWith(info, nullptr);
}

void GameScene::drawHudWith(const HudInfo* info, const FieldText* overField) {
    hudFont.drawNumber(info->score, SCORE_X, SCORE_Y);
    if (overField != nullptr) {
        drawFieldText(*overField);
    }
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
}

void GameScene::drawFieldText(const FieldText& text) {
    const OverlayBox& field = text.field;
    // drawString lower-cases its text in place.
    const auto draw = [this](const char* shown, double x, double y, float scale) {
        char copy[FIELD_TEXT_BYTES] = {};
        std::snprintf(copy, sizeof copy, "%s", shown);
        const TextScale size(scale);
        hudFont.drawString(copy, static_cast<int>(std::lround(x)),
                           static_cast<int>(std::lround(y)));
    };
    // drawString advances one tile per character, a blank included.
    const auto width = [](const char* shown, float scale) {
        return static_cast<double>(std::strlen(shown)) * HUD_FONT_WIDTH * scale;
    };
    const double centreX = (field.left + field.right) / 2.0;
    const double centreY = (field.top + field.bottom) / 2.0;

    if (text.count > 0) {
        char digits[FIELD_TEXT_BYTES];
        std::snprintf(digits, sizeof digits, "%d", text.count);
        setTextColour(MARKED_TEXT);
        draw(digits, centreX - width(digits, COUNT_SCALE) / 2.0,
             centreY - HUD_FONT_HEIGHT * COUNT_SCALE / 2.0, COUNT_SCALE);
    }

    if (text.pause != nullptr) {
        const PauseInfo& info = *text.pause;
        const double titleHeight = HUD_FONT_HEIGHT * PAUSE_TITLE_SCALE;
        const double lineHeight = HUD_FONT_HEIGHT * PAUSE_LINE_SCALE;
        const double pitch = lineHeight * PAUSE_LINE_PITCH;
        const double gap = lineHeight * PAUSE_GAP;
        const double height =
            titleHeight + gap + PAUSE_KEY_COUNT * pitch + gap + PAUSE_LINE_COUNT * pitch;
        // The lines keep one character's width from the field's sides.
        const double left = field.left + HUD_FONT_WIDTH * PAUSE_LINE_SCALE;
        const double right = field.right - HUD_FONT_WIDTH * PAUSE_LINE_SCALE;
        double y = centreY - height / 2.0;

        setTextColour(PLAIN_TEXT);
        draw(PAUSE_TITLE, centreX - width(PAUSE_TITLE, PAUSE_TITLE_SCALE) / 2.0, y,
             PAUSE_TITLE_SCALE);
        y += titleHeight + gap;
        const auto drawLine = [&](const char* name, const char* value) {
            draw(name, left, y, PAUSE_LINE_SCALE);
            draw(value, right - width(value, PAUSE_LINE_SCALE), y, PAUSE_LINE_SCALE);
            y += pitch;
        };
        for (const PauseKey& key : PAUSE_KEYS) {
            drawLine(key.key, key.does);
        }
        y += gap;

        char music[FIELD_TEXT_BYTES];
        char effects[FIELD_TEXT_BYTES];
        std::snprintf(music, sizeof music, "%d", info.musicVolume);
        std::snprintf(effects, sizeof effects, "%d", info.effectsVolume);
        const char* const values[PAUSE_LINE_COUNT] = {
            info.musicOn ? music : SETTING_OFF,
            effects,
            info.pauseWhenLeft ? SETTING_ON : SETTING_OFF,
        };
        for (int line = 0; line < PAUSE_LINE_COUNT; ++line) {
            const bool chosen = static_cast<int>(info.chosen) == line;
            setTextColour(chosen ? MARKED_TEXT : PLAIN_TEXT);
            drawLine(PAUSE_LINE_NAMES[line], values[line]);
        }
    }
    // The screens after a game draw in whatever colour is left.
    setTextColour(PLAIN_TEXT);
}
