#include "sound/sound.h"

// Placeholder until the sound layer lands.
Music::Music(const char*, int) {}
void Music::play() {}
Sound::Sound(const char*, int) {}
void Sound::play() {}
