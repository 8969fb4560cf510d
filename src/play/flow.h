#pragma once
// One game, from the menu's S key through the levels in order, until the hero
// is out of lives, the last level is done, or the player gives up with Escape.

#include <string>

#include "play/game.h"

namespace play {

enum class GameEnd { OutOfLives, Victory, Abandoned };

// Whether a level is entered from the level before (or the menu), or started
// again after a retry.
enum class LevelEntry { Entered, Retried };

// What a level's start may leave out. The game leaves out nothing; a player of
// levels away from the screen may leave out what only costs it time.
struct LevelStartSteps {
    // False: the level's fields are in the state already, as ReadLevelFile
    // leaves them, and the file is not read once more.
    bool readLevelFile = true;
};

// A level's start, with lives left: on entering, the extra life of every tenth
// level; then the wipe, the level file, the map, the title line and the start
// cells, and the opening flash. The turn loop takes over from there.
void StartLevel(Game& game, LevelEntry entry, const LevelStartSteps& steps = {});

// The title line of a level, before it is cut to fit rows 23 and 24:
// "Level", the number, ": " and the name.
std::string LevelTitle(float levelNumber, const std::string& levelName);

// A completed level's reward: the level bonus and the keys held counted into
// the score and shown for two seconds; the bonus grows for the next level.
void LevelReward(Game& game);

// How the play of one level ended.
enum class LevelEnd { Complete, OutOfLives, Abandoned };
struct LevelOutcome {
    LevelEnd end = LevelEnd::Abandoned;
    int keysPressed = 0;  // in the turn loop over every start of the level, Escape and R left out
};

// One level played from its entry through its retries, until it is complete
// (the reward counted), the lives are out, or Escape gives the game up.
// `level`: when given, every start takes the level from it instead of the
// level file (a level held in memory, as the editor holds one). Nothing here
// touches the score table.
LevelOutcome PlayLevel(Game& game, const LevelData* level = nullptr);

// Plays a game from NextLevel on, with the state as NewGameReset left it, and
// says how it ended. The caller runs the ending that belongs to it.
GameEnd RunGame(Game& game);

// A colour of the bright colour wheel, 32 to 47, from one RandomUnit draw: the
// life bonus text and the victory's fireworks.
float RandomBrightColour(console::Console& console);

}  // namespace play
