// Background music and sound effects.
#pragma once

class Music {
public:
    Music(const char* fileName, int volume);
    void play();
};

class Sound {
public:
    Sound(const char* fileName, int volume);
    void play();
};

extern Sound lineRemovedSound;
extern Sound fourLinesRemovedSound;
extern Sound boardDiedSound;
extern Sound brickRotateSound;
extern Sound brickDieSound;
extern Sound brickFallSound;
