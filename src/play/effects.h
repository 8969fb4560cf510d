#pragma once
// The game's sound effects: short tone sequences keyed by name.

#include <string_view>

#include "play/game.h"

namespace play {

void PlayEffect(Game& game, std::string_view name);

}  // namespace play
