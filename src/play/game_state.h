#pragma once
// The one record of everything the game remembers: the options, the level data
// read from the level files, the progress of the game, the hero and the enemy,
// and the point values. Every number is single precision, also where it only
// holds whole numbers. The level as read and what changes while it is played
// are records of their own inside it, so that either can be kept and put back
// whole.

#include <array>
#include <string>
#include <vector>

namespace play {

constexpr int MapRows = 22;
constexpr int MapColumns = 40;
constexpr const char* DefaultLevelIndexFile = "NVLEVELS.LI";

// A level as the level file gives it (or as the level before left it).
struct LevelData {
    std::array<std::string, MapRows> levelMap{};  // rows 1-22 are levelMap[0]..[21]
    std::string levelName;
    float heroStartRow = 0;
    float heroStartColumn = 0;
    float enemyStartRow = 0;
    float enemyStartColumn = 0;
    float starsRequired = 0;
};

// Everything the game remembers that changes while a level is played: the
// hero, the enemy, and what the hero has gained and lost.
struct LevelProgress {
    // What the hero has gained and lost
    float lives = 0;
    float score = 0;
    float starsCollected = 0;
    float keysHeld = 0;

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

    friend bool operator==(const LevelProgress&, const LevelProgress&) = default;
};

struct GameState : LevelData, LevelProgress {
    // Options and files
    std::string levelIndexFile;
    float soundOn = 0;
    float logoOn = 0;
    float pi = 0;
    float mapRows = 0;

    // Level data besides LevelData
    float levelCount = 0;
    std::vector<std::string> levelIndex;  // entries 1.. are levelIndex[0]..

    // Progress of the game besides LevelProgress
    float levelNumber = 0;
    std::string playerName;

    // Point values
    float starPoints = 0;
    float keyPoints = 0;
    float remainingKeyPoints = 0;
    float coinPoints = 0;
    float enemyPoints = 0;
    float levelBonus = 0;

    float scoreTableSize = 0;

    LevelData& Level() { return *this; }
    const LevelData& Level() const { return *this; }
    LevelProgress& Progress() { return *this; }
    const LevelProgress& Progress() const { return *this; }
};

// The point values and constants set once at start-up (levelBonus starts at 50).
void SetUpPointValues(GameState& state);
// Prepares a new game; everything not named here keeps its value.
void NewGameReset(GameState& state);

}  // namespace play
