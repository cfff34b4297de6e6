/*
 * Thin helpers that write straight into the OpenGL context and save no earlier value. endSphereMap
 * undoes only the coordinate generation; blending, depth writes and wrap modes are left to the
 * caller.
 */
#include "render/gl_state.h"

#include <GL/gl.h>

void clearWholeWindow() {
    // An enabled scissor test does limit this, which the menu's partial frames rely on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void beginTextScreen() {
    clearWholeWindow();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void setTextColour(float red, float green, float blue) {
    glColor3f(red, green, blue);
}

void beginTranslucent() {
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Without effect while culling is off, but it persists: enabling GL_CULL_FACE later drops
    // front faces.
    glCullFace(GL_FRONT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void beginTranslucentOverlay() {
    beginTranslucent();
    glDepthMask(GL_FALSE);
}

void repeatTextureBothWays() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void beginSphereMap() {
    repeatTextureBothWays();
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void endSphereMap() {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
