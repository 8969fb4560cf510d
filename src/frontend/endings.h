#pragma once
// The end of a game: the high-score step and the game-over and victory sequences.

#include "play/game.h"

namespace frontend {

void CheckHighScore(play::Game& game);
// Both end after SPACE on the closing prompt; the caller goes back to the title.
void GameOverSequence(play::Game& game);
void VictorySequence(play::Game& game);

struct CirclePoint {
    float x = 0;
    float y = 0;
};
CirclePoint RandomCirclePoint(play::Game& game, float cx, float cy, float r);

}  // namespace frontend
