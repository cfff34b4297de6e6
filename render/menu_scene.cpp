#include "render/menu_scene.h"

#include "render/gl_state.h"

#include <GL/freeglut.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <utility>

float torusAngle = 0.0f;

namespace {

constexpr double BOX_HALF_SIZE = 3.0;

constexpr float BOX_DISTANCE = 10.0f;
// Flattened so that the picture on the front face fills the view.
constexpr float BOX_SCALE_XY = 1.8f;
constexpr float BOX_SCALE_Z = 0.4f;

// Texture edge coordinate of the picture's corners; slightly short of 1.
constexpr double PICTURE_EDGE_RADIANS = 1.5;
constexpr int TEXTURE_AXES = 2;

// The spotlight sits behind the box and shines towards the viewer at the bar's height.
constexpr float SPOT_DEPTH = -10.0f;
constexpr float SPOT_REACH = 10.0f;
constexpr float SPOT_CONSTANT_ATTENUATION = 1.5f;
constexpr float SPOT_LINEAR_ATTENUATION = 0.5f;
constexpr float SPOT_QUADRATIC_ATTENUATION = 0.2f;
constexpr float SPOT_CUTOFF_DEGREES = 45.0f;
constexpr float SPOT_EXPONENT = 2.0f;

// In the box's coordinates, in front of its front face.
constexpr float HIGHLIGHT_DEPTH = 5.0f;
constexpr float BAR_WIDTH = 3.2f;
constexpr float BAR_HEIGHT = 0.6f;
constexpr float BAR_DEPTH = 0.3f;
constexpr double UNIT_CUBE = 1.0;

constexpr float TORUS_OFFSET_X = 2.0f;
constexpr double TORUS_TUBE_RADIUS = 0.27;
constexpr double TORUS_RING_RADIUS = 0.2;
constexpr int TORUS_SIDES = 16;
constexpr int TORUS_RINGS = 16;
constexpr float TORUS_STEP_DEGREES = 5.0f;

// Translucent chrome: the picture shows through the bar and the tori.
constexpr GLfloat CHROME_DIFFUSE[] = {1.0f, 1.0f, 1.0f, 0.4f};
constexpr GLfloat CHROME_EMISSION[] = {1.0f, 1.0f, 1.0f, 0.5f};
constexpr GLfloat WHITE[] = {1.0f, 1.0f, 1.0f, 1.0f};

// Pixels added around the projected bounds, for edges that touch pixel centres.
constexpr int AREA_MARGIN = 2;

// The box's place in front of the eye; the bar and tori are placed from it.
void loadBoxTransform() {
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -BOX_DISTANCE);
    glScalef(BOX_SCALE_XY, BOX_SCALE_XY, BOX_SCALE_Z);
}

} // namespace

MenuScene::MenuScene()
    : boxVertices{{-BOX_HALF_SIZE, -BOX_HALF_SIZE, BOX_HALF_SIZE},
                  {BOX_HALF_SIZE, -BOX_HALF_SIZE, BOX_HALF_SIZE},
                  {BOX_HALF_SIZE, BOX_HALF_SIZE, BOX_HALF_SIZE},
                  {-BOX_HALF_SIZE, BOX_HALF_SIZE, BOX_HALF_SIZE},
                  {BOX_HALF_SIZE, -BOX_HALF_SIZE, -BOX_HALF_SIZE},
                  {-BOX_HALF_SIZE, -BOX_HALF_SIZE, -BOX_HALF_SIZE},
                  {-BOX_HALF_SIZE, BOX_HALF_SIZE, -BOX_HALF_SIZE},
                  {BOX_HALF_SIZE, BOX_HALF_SIZE, -BOX_HALF_SIZE}},
      boxFaces{{0, 1, 2, 3}, {4, 5, 6, 7}, {3, 2, 7, 6}, {5, 4, 1, 0}, {5, 0, 3, 6}, {1, 4, 7, 2}},
      boxNormals{{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}} {}

void MenuScene::loadBackgroundTexture(const char* fileName, int formatCode) {
    backgroundTexture.setFormat(formatCode);
    backgroundTexture.load(fileName);
}

void MenuScene::loadChromeTexture(const char* fileName, int formatCode) {
    menuChromeTexture.setFormat(formatCode);
    menuChromeTexture.load(fileName);
}

void MenuScene::loadBackgroundTexture(PictureReading reading) {
    backgroundTexture.load(std::move(reading));
}

void MenuScene::loadChromeTexture(PictureReading reading) {
    menuChromeTexture.load(std::move(reading));
}

void MenuScene::draw() {
    // A whole frame is what a run of partial frames starts from: its copy of the
    // box and bar is taken afresh on the run's first frame.
    settled.forget();
    drawBox();
    beginChrome();
    drawBar();
    drawTori(nullptr);
    endChrome();
}

void MenuScene::drawSpinningAreas(const std::array<ScreenArea, TORUS_COUNT>& areas) {
    if (settled.holds(areas.data(), TORUS_COUNT)) {
        settled.restore();
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (const ScreenArea& area : areas) {
            glScissor(area.x, area.y, area.width, area.height);
            clearWholeWindow();
            drawBox();
            beginChrome();
            drawBar();
            endChrome();
        }
        glDisable(GL_SCISSOR_TEST);
        settled.keep(areas.data(), TORUS_COUNT);
    }
    beginChrome();
    glEnable(GL_SCISSOR_TEST);
    drawTori(&areas);
    glDisable(GL_SCISSOR_TEST);
    endChrome();
}

void MenuScene::drawBox() {
    repeatTextureBothWays();
    backgroundTexture.bind();

    loadBoxTransform();

    // t = 0 along the top edge of the front face: pictures are stored top row first.
    const float edge = static_cast<float>(std::sin(PICTURE_EDGE_RADIANS));
    const float texCoords[CORNERS_PER_FACE][TEXTURE_AXES] = {
        {0.0f, edge}, {1.0f, 1.0f}, {edge, 0.0f}, {0.0f, 0.0f}};

    glBegin(GL_QUADS);
    for (int face = 0; face < BOX_FACE_COUNT; ++face) {
        const double* normal = boxNormals[face];
        for (int k = 0; k < CORNERS_PER_FACE; ++k) {
            const double* vertex = boxVertices[boxFaces[face][k]];
            glNormal3f(static_cast<float>(normal[0]), static_cast<float>(normal[1]),
                       static_cast<float>(normal[2]));
            glTexCoord2f(texCoords[k][0], texCoords[k][1]);
            glVertex3f(static_cast<float>(vertex[0]), static_cast<float>(vertex[1]),
                       static_cast<float>(vertex[2]));
        }
    }
    glEnd();
}

void MenuScene::beginChrome() {
    loadBoxTransform();
    menuChromeTexture.bind();
    glEnable(GL_BLEND);

    // Given under the box's transform, so the light follows the box into eye space.
    const GLfloat spotPosition[] = {0.0f, highlightY, SPOT_DEPTH, 1.0f};
    const GLfloat spotDirection[] = {0.0f, 0.0f, SPOT_REACH};
    glLightfv(GL_LIGHT1, GL_POSITION, spotPosition);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, WHITE);
    glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, SPOT_CONSTANT_ATTENUATION);
    glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, SPOT_LINEAR_ATTENUATION);
    glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, SPOT_QUADRATIC_ATTENUATION);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, SPOT_CUTOFF_DEGREES);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, spotDirection);
    glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, SPOT_EXPONENT);

    // Translucent parts draw both sides and leave the depth buffer alone.
    beginTranslucentOverlay();
    beginSphereMap();
    glMaterialfv(GL_FRONT, GL_DIFFUSE, CHROME_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_EMISSION, CHROME_EMISSION);
    glEnable(GL_LIGHT1);
}

void MenuScene::drawBar() {
    glPushMatrix();
    glTranslatef(0.0f, highlightY, HIGHLIGHT_DEPTH);
    glScalef(BAR_WIDTH, BAR_HEIGHT, BAR_DEPTH);
    glutSolidCube(UNIT_CUBE);
    glPopMatrix();
}

void MenuScene::drawTori(const std::array<ScreenArea, TORUS_COUNT>* areas) {
    const auto clipTo = [areas](int torus) {
        if (areas != nullptr) {
            const ScreenArea& a = (*areas)[torus];
            glScissor(a.x, a.y, a.width, a.height);
        }
    };
    // The tori lie nearer the eye than every face of the box and the bar leaves the
    // depth buffer alone, so their depth test always passes: skipping it spares a
    // depth read per fragment and changes no pixel.
    const bool depthTested = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    clipTo(0);
    glTranslatef(-TORUS_OFFSET_X, highlightY, HIGHLIGHT_DEPTH);
    glRotatef(torusAngle, 0.0f, 1.0f, 0.0f);
    glutSolidTorus(TORUS_TUBE_RADIUS, TORUS_RING_RADIUS, TORUS_SIDES, TORUS_RINGS);
    glPopMatrix();

    // The right torus turns the other way.
    clipTo(1);
    glTranslatef(TORUS_OFFSET_X, highlightY, HIGHLIGHT_DEPTH);
    glRotatef(torusAngle, 0.0f, -1.0f, 0.0f);
    glutSolidTorus(TORUS_TUBE_RADIUS, TORUS_RING_RADIUS, TORUS_SIDES, TORUS_RINGS);
    if (depthTested) {
        glEnable(GL_DEPTH_TEST);
    }

    torusAngle += TORUS_STEP_DEGREES;
}

void MenuScene::endChrome() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    endSphereMap();
}

std::array<ScreenArea, MenuScene::TORUS_COUNT> MenuScene::spinningAreas() const {
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    // A torus turning about its centre stays inside the cube that holds its
    // outer radius, placed as draw() places the tori.
    const double reach = TORUS_TUBE_RADIUS + TORUS_RING_RADIUS;
    std::array<ScreenArea, TORUS_COUNT> areas;
    const float sides[TORUS_COUNT] = {-TORUS_OFFSET_X, TORUS_OFFSET_X};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (int torus = 0; torus < TORUS_COUNT; ++torus) {
        loadBoxTransform();
        glTranslatef(sides[torus], highlightY, HIGHLIGHT_DEPTH);
        GLdouble modelView[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);

        double left = viewport[0] + viewport[2];
        double right = viewport[0];
        double bottom = viewport[1] + viewport[3];
        double top = viewport[1];
        for (int corner = 0; corner < BOX_CORNER_COUNT; ++corner) {
            const double x = (corner & 1) != 0 ? reach : -reach;
            const double y = (corner & 2) != 0 ? reach : -reach;
            const double z = (corner & 4) != 0 ? reach : -reach;
            GLdouble windowX, windowY, windowZ;
            gluProject(x, y, z, modelView, projection, viewport, &windowX, &windowY, &windowZ);
            left = std::min(left, windowX);
            right = std::max(right, windowX);
            bottom = std::min(bottom, windowY);
            top = std::max(top, windowY);
        }
        const int x0 = std::max(viewport[0], static_cast<int>(std::floor(left)) - AREA_MARGIN);
        const int y0 = std::max(viewport[1], static_cast<int>(std::floor(bottom)) - AREA_MARGIN);
        const int x1 =
            std::min(viewport[0] + viewport[2], static_cast<int>(std::ceil(right)) + AREA_MARGIN);
        const int y1 =
            std::min(viewport[1] + viewport[3], static_cast<int>(std::ceil(top)) + AREA_MARGIN);
        areas[torus] = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    glPopMatrix();
    return areas;
}
