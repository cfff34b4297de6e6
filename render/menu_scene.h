// The menu's 3D background: the picture box, the chrome bar and the two tori.
#pragma once

class MenuScene {
public:
    void loadBackgroundTexture(const char* fileName, int formatCode);
    void loadChromeTexture(const char* fileName, int formatCode);
    void draw();
};
