#pragma once
// The one record of everything the game remembers: the options, the level data
// read from the level files, the progress of the game, the hero and the enemy,
// and the point values. Every number is single precision, also where it only
// holds whole numbers, as the game has always kept them.

#include <array>
#include <string>
#include <vector>

namespace play {

constexpr int MapRows = 22;
constexpr int MapColumns = 40;
constexpr const char* DefaultLevelIndexFile = "NVLEVELS.LI";

struct GameState {
    // Options and files
    std::string levelIndexFile;
    float soundOn = 0;
    float logoOn = 0;
    float pi = 0;
    float mapRows = 0;

    // Level data
    float levelCount = 0;
    std::vector<std::string> levelIndex;           // entries 1.. are levelIndex[0]..
    std::array<std::string, MapRows> levelMap{};   // rows 1-22 are levelMap[0]..[21]
    std::string levelName;
    float heroStartRow = 0;
    float heroStartColumn = 0;
    float enemyStartRow = 0;
    float enemyStartColumn = 0;
    float starsRequired = 0;

    // Progress of the game
    float levelNumber = 0;
    float lives = 0;
    float score = 0;
    float starsCollected = 0;
    float keysHeld = 0;
    std::string playerName;

    // Hero and enemy
    float heroRow = 0;
    float heroColumn = 0;
    float heroPrevRow = 0;
    float heroPrevColumn = 0;
    float enemyRow = 0;
    float enemyColumn = 0;
    float enemyPrevRow = 0;
    float enemyPrevColumn = 0;
    float enemyDirection = 0;
    float enemyAlive = 0;

    // Point values
    float starPoints = 0;
    float keyPoints = 0;
    float remainingKeyPoints = 0;
    float coinPoints = 0;
    float enemyPoints = 0;
    float levelBonus = 0;

    float scoreTableSize = 0;
};

// The point values and constants set once at start-up (levelBonus starts at 50).
void SetUpPointValues(GameState& state);
// Prepares a new game; everything not named here keeps its value.
void NewGameReset(GameState& state);

}  // namespace play
