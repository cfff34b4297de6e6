/*
 * Brackets 2D drawing with a saved projection; every push needs its pop, as OpenGL guarantees only
 * two stack levels.
 */
#include "render/ortho_projection.h"

#include <GL/gl.h>

void pushOrthoProjection(int left, int top, int right, int bottom) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void popOrthoProjection() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
