#pragma once
// The screen as the play field. Once a level is drawn, what lies on a cell is
// known only from the character the cell shows, and every change to the level
// is a print into a cell. These are the few moves the hero's turn, the enemy
// and the effects make on it, all kept inside the 40x25 grid: a cell outside it
// shows a wall, and a print aimed outside it is a failed step under the trap.

#include "console/console.h"

namespace play {

// Whether (row, column), rounded as the console rounds them, lies on the grid.
bool OnGrid(float row, float column);

// Deliberate (quirks: cells read by their pixels): the character a cell shows,
// matched by its pixels, so a cell drawn over until it matches no character
// reads as a blank, empty floor. Chosen (quirks: nothing outside the grid): a
// wall for a cell outside the grid, so nothing beyond the grid's edge is ever
// read.
char CellShows(console::Console& console, float row, float column);

// Puts the cursor on the cell. A cell outside the grid is not touched: the step
// fails under the trap (abandoning a shared routine) and the answer is false.
bool PlaceCursor(console::Console& console, float row, float column);

// Blanks a cell: the cursor goes there and a blank is printed with a line end.
void BlankCell(console::Console& console, float row, float column);

}  // namespace play
