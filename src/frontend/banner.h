#pragma once
// The exit banner: the program's normal end, on the 80x25 text screen. A frame
// of line-drawing characters over the top five rows holds the game's name, its
// version and the makers' addresses; it stays above the shell's prompt.

#include "console/console.h"

namespace frontend {

// Leaves the picture for the text screen and draws the banner. Afterwards the
// cursor stands at row 6, column 1, in light grey, and the program ends.
void ShowExitBanner(console::Console& console);

}  // namespace frontend
