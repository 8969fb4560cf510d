#pragma once
// The enemy's one move in answer to each of the hero's movement keys: it hunts
// the hero when the hero is near and wanders at random otherwise. Like the hero
// it knows the level only through the characters the cells show, and it changes
// the level only by printing into cells.

#include "play/game.h"

namespace play {

// Fewer than this many rows and columns away, the enemy hunts the hero.
constexpr float HuntingRange = 8;

// Gives the enemy its move: at most one step of one cell. Runs as a shared
// routine under the failure trap.
void MoveEnemy(Game& game);

}  // namespace play
