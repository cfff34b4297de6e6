// The program's skeleton: the window, one-time start-up, and the display pass
// that GLUT calls over and over.
#pragma once

// Opens the window, runs start-up and enters GLUT's loop; returns only for
// --help or a bad command line.
int runZorblax(int argc, char** argv);

void startUp();
// The lighting, material and depth state every screen draws under.
void setUpLighting();
// Looks up how the window system shows part of the back buffer, which lets an
// idle menu repaint only its spinning tori; part of start-up.
void findCopySubBuffer();
void reshape(int width, int height);
void display();
