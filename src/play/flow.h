#pragma once
// One game, from the menu's S key through the levels in order, until the hero
// is out of lives, the last level is done, or the player gives up with Escape.

#include "play/game.h"

namespace play {

enum class GameEnd { OutOfLives, Victory, Abandoned };

// Plays a game from NextLevel on, with the state as NewGameReset left it, and
// says how it ended. The caller runs the ending that belongs to it.
GameEnd RunGame(Game& game);

// A colour of the bright colour wheel, 32 to 47, from one RandomUnit draw: the
// life bonus text and the victory's fireworks.
float RandomBrightColour(console::Console& console);

}  // namespace play
