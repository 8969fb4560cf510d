#include "play/game_state.h"

#include "scores/score_table.h"

namespace play {

void SetUpPointValues(GameState& state) {
    state.starPoints = 10;
    state.keyPoints = 15;
    state.remainingKeyPoints = 10;
    state.coinPoints = 15;
    state.enemyPoints = 50;
    // Only here, once a run: every completed level adds 5, over all the games
    // of the run (quirks: the bonus that keeps growing).
    state.levelBonus = 50;
    state.scoreTableSize = static_cast<float>(scores::ScoreTableSize);
    state.pi = 3.14159f;
    state.mapRows = static_cast<float>(MapRows);
}

void NewGameReset(GameState& state) {
    state.levelNumber = 0;
    state.heroRow = 0;
    state.heroColumn = 0;
    state.enemyRow = 0;
    state.enemyColumn = 0;
    state.enemyDirection = 0;
    state.enemyAlive = 1;
    state.score = 0;
    state.starsCollected = 0;
    state.keysHeld = 0;
    state.lives = 3;
    state.playerName.clear();
}

}  // namespace play
