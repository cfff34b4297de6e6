// The program's skeleton: the window, one-time start-up, and the display pass
// that the window's loop calls over and over.
#pragma once

// Opens the window, runs start-up and enters the window's loop; returns only
// for --help or a bad command line.
int runZorblax(int argc, char** argv);

void startUp();
void reshape(int width, int height);
void display();
