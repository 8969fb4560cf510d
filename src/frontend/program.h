#pragma once
// The program's entry: start-up, the title, the menu, games, and the two ends.

#include <string>

#include "play/game.h"

namespace frontend {

// Runs the program on `game`, fresh on its host, with the command text typed
// after the program's name (the game's own switches). Returns the exit
// status; the program has then ended on the game's text screen.
int RunProgram(play::Game& game, const std::string& commandText);

// Plays level `levelNumber` of the index the command text names (as the game
// reads it, NVLEVELS.LI by default) on its own, as a practice: from its
// start, the retries included, no score offered to the table. Ends on the
// text screen with one line: how the level ended, the keys pressed, the
// score and the lives left. Returns the exit status: 0 once played, 2 when
// the index has no such level.
int RunPractice(play::Game& game, const std::string& commandText, int levelNumber);

}  // namespace frontend
