// The files the game cannot run without, checked once at start-up before the
// window opens, so that a missing one is found at once and not when a game starts.
#pragma once

constexpr const char* MENU_PICTURE_FILE = "menu3.jpg";
constexpr const char* HUD_PICTURE_FILE = "hud.tga";
// A game that ships with the data, for the idle menu's demo when no entry has a kept game.
constexpr const char* DEMO_JOURNAL_FILE = "demo.zbj";

// Checks the pictures and the font. The first that is missing, empty or
// unreadable ends the process with status 1, after the console line its reader
// gives for a file it cannot open and a line naming the file and the reason.
void checkDataFiles();
