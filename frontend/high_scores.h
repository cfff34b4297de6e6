// The ten best scores with their names, kept in "data.dat".
#pragma once

#include <fstream>

class HighScoreTable {
public:
    void loadOrCreate();
};

extern HighScoreTable highScores;
extern std::ifstream highScoreFile;
