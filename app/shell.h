// The program's skeleton: the window, one-time start-up, and the display pass
// that GLUT calls over and over.
#pragma once

// Opens the window, runs start-up and enters GLUT's loop; returns only for
// --help or a bad command line.
int runZorblax(int argc, char** argv);

void startUp();
// The lighting, material and depth state every screen draws under.
void setUpLighting();
void reshape(int width, int height);
void display();
