// The OpenGL state set-ups that several drawings share. Each drawing sets what
// it needs when it starts and leaves behind what it does not switch back. The
// layers above render/ draw through these and never call OpenGL themselves.
#pragma once

// Clears the colour and depth of the whole window, the bars beside the picture
// included: glClear ignores the viewport.
void clearWholeWindow();

// Starts a frame of the text screens: the window cleared, the model-view matrix
// reset, lighting and face culling off, depth writes on.
void beginTextScreen();

// The colour the text drawn next takes (components outside 0..1 are clamped by OpenGL).
void setTextColour(float red, float green, float blue);

// Translucent drawing: alpha blending (source alpha over one minus it), both
// faces drawn.
void beginTranslucent();

// Translucent drawing that also leaves the depth buffer alone: the overlay, the
// text, the menu's chrome parts.
void beginTranslucentOverlay();

// The bound texture repeats both ways, across its edges.
void repeatTextureBothWays();

// The bound texture repeats both ways and is laid on by sphere mapping, so the
// picture shows as a reflection on the surface.
void beginSphereMap();

// Switches sphere mapping's texture-coordinate generation off again.
void endSphereMap();
