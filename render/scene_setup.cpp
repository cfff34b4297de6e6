/*
 * Sets the fixed OpenGL state of the 3D scene and fits its picture to the window. Lighting and
 * projection stay in the current context, which must exist before they are set. centredPicture
 * only computes a rectangle; drawPictureIn makes it the viewport, so a new window size needs both.
 */
#include "render/scene_setup.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr double PROJECTION_ASPECT = 1.0;
constexpr double NEAR_PLANE = 1.5;
constexpr double FAR_PLANE = 2000.0;
constexpr float CAMERA_DISTANCE = 10.0f;
constexpr float SHININESS = 50.0f;

} // namespace

void setUpLighting() {
    const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightPosition[] = {0.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightColour[] = {1.0f, 1.0f, 1.0f, 0.0f};
    const GLfloat noAmbient[] = {0.0f, 0.0f, 0.0f, 1.0f};

    glShadeModel(GL_SMOOTH);
    // Scaling transforms change the normals' lengths, which would otherwise skew the lighting.
    glEnable(GL_NORMALIZE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialf(GL_FRONT, GL_SHININESS, SHININESS);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    // Transformed by the model-view matrix current at this call; later matrix changes leave the
    // light where it is.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightColour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void setSceneProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(SCENE_FIELD_OF_VIEW_DEGREES, PROJECTION_ASPECT, NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -CAMERA_DISTANCE);
}

ScreenArea centredPicture(int windowWidth, int windowHeight) {
    // Rounded to the nearest pixel; the bars share what is left, the odd pixel
    // going to the right or the top.
    const long wide = static_cast<long>(windowWidth) * PICTURE_ASPECT_HEIGHT;
    const long tall = static_cast<long>(windowHeight) * PICTURE_ASPECT_WIDTH;
    // Cross-multiplying compares the aspects without fractions: 1920 x 1080 gives 5760 > 4320, so
    // width 1440 and x 240.
    if (wide > tall) {
        const int width =
            static_cast<int>((tall + PICTURE_ASPECT_HEIGHT / 2) / PICTURE_ASPECT_HEIGHT);
        return {(windowWidth - width) / 2, 0, width, windowHeight};
    }
    const int height = static_cast<int>((wide + PICTURE_ASPECT_WIDTH / 2) / PICTURE_ASPECT_WIDTH);
    return {0, (windowHeight - height) / 2, windowWidth, height};
}

void drawPictureIn(const ScreenArea& picture) {
    // The viewport does not confine glClear, which still reaches the bars.
    glViewport(picture.x, picture.y, picture.width, picture.height);
}
