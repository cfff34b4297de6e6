// The program's skeleton: the window, one-time start-up, and the display pass
// that the window's loop calls over and over.
#pragma once

// Opens the window, runs start-up and enters the window's loop; returns only
// when no game is played: --help, --version, a bad command line or journal.
int runZorblax(int argc, char** argv);

class PicturePreloader;

// Starts reading the menu's pictures and the HUD picture on worker threads.
void startReadingPictures(PicturePreloader& pictures);
// One-time start-up in the open window; the pictures started above are taken
// from `pictures`, the others are read here.
void startUp(PicturePreloader& pictures);
// The same, reading every picture on the calling thread.
void startUp();
void reshape(int width, int height);
void display();
// The display pass for ever with no window: the rules and the journal alone,
// for checking a replay (the journal ends the process).
[[noreturn]] void runWithoutWindow();
