#pragma once
// The hero's turn loop, one pass per keyboard poll, while a level is played:
// a movement key makes the hero try one step, the character the target cell
// shows decides what happens, and then the enemy makes its move. Nothing moves
// while no key is pressed.

#include <optional>
#include <string>

#include "play/game.h"

namespace play {

// How a level's turn loop ended.
enum class TurnEnd {
    LevelComplete,  // the exit, with enough stars
    Retry,          // R
    Abandon,        // Escape
    OutOfLives,
};

// Runs passes until the level ends, and says how. `keysPressed`, when given,
// counts the keys the passes took, Escape and R (which end the level's
// start) left out.
TurnEnd TurnLoop(Game& game, int* keysPressed = nullptr);

// One pass with the key text as polled (empty: no key). Nothing while the
// level goes on.
std::optional<TurnEnd> TurnPass(Game& game, const std::string& key);

}  // namespace play
