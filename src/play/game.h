#pragma once
// What every routine of play, the endings and the front end works on: the one
// console, the one GameState and the one ScoreTable of the run.

#include "console/console.h"
#include "play/game_state.h"
#include "scores/score_table.h"

namespace play {

struct Game {
    explicit Game(console::Console& theConsole) : console(theConsole) {}
    // The same game, state and score table alike, played on another console.
    Game(console::Console& theConsole, const Game& other)
        : console(theConsole), state(other.state), scoreTable(other.scoreTable) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    console::Console& console;
    GameState state;
    scores::ScoreTable scoreTable;
};

}  // namespace play
