#pragma once
// The game's sound effects: short tone sequences, one for each named effect.

#include "play/game.h"

namespace play {

enum class SoundEffect {
    Star,
    Key,
    Door,
    Barrier,
    BonusBlock,
    PlayerHurt,
    EnemyHurt,
    Bonus,
    Failure,
    LevelDone,  // the hero's flash at a level's start
};

void PlayEffect(Game& game, SoundEffect effect);

}  // namespace play
