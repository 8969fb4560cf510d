#pragma once
// The game's 25 rows on a terminal of 24, the size most terminals open at: one
// row of the screen is left out, so that every screen is shown whole. It is
// the lowest row the screen leaves blank (a space in every cell, on the
// screen's own paper); a screen without one (a level: the map, its title
// line, the two status lines) leaves out the line above the two lowest rows,
// where the game writes a level's title, and that line's text is shown in the
// terminal's own title bar instead. Pure: nothing here touches a device.

#include <string>

#include "host/terminal/terminal_screen.h"

namespace host::terminal {

// The least rows a terminal may have for the game: one fewer than the screen's.
constexpr int LeastRows = 24;

// `screen` fitted into LeastRows rows (the screen as it is when it has no more
// rows). `caption` is set to the text of the line left out for the title bar,
// cut of its blanks at both ends, and left as it was when a blank row was left
// out or when the line holds picture content rather than text.
void FitToLeastRows(const TermScreen& screen, TermScreen& fitted, std::string& caption);

}  // namespace host::terminal
