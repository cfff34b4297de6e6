// Starts a game, steps it until it ends and discards it.
#pragma once

class GameRunner {
public:
    void start(int choice);
    bool advance();
    void finish();
};

extern GameRunner gameRunner;
