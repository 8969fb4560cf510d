#pragma once
// The program's entry: start-up, the title, the menu, games, and the two ends.

#include <string>

#include "play/game.h"

namespace frontend {

// Runs the program on `game`, fresh on its host, with the command text typed
// after the program's name (the game's own switches). Returns the exit
// status; the program has then ended on the game's text screen.
int RunProgram(play::Game& game, const std::string& commandText);

}  // namespace frontend
