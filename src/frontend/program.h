#pragma once
// The program's entry: start-up, the title, the menu, games, and the two ends.

#include <string>

#include "console/console.h"

namespace frontend {

// Runs the program on `console` with the command text typed after the
// program's name (the game's own switches). Returns the exit status; the
// program has then ended on its text screen.
int RunProgram(console::Console& console, const std::string& commandText);

}  // namespace frontend
