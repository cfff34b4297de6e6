// The in-game overlay: the head-up picture, the score and the next-brick preview.
#pragma once

class GameScene {
public:
    void buildFontLists();
    void loadHudImage(const char* fileName);
};

extern GameScene* gameScene;
