#pragma once
// Drawing a level's map on rows 1-22 and the status lines on rows 24 and 25.

#include "play/game.h"

namespace play {

void DrawLevel(Game& game);
void DrawStatusLine(Game& game);

}  // namespace play
