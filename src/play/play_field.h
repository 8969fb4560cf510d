#pragma once
// The screen as the play field. Once a level is drawn, what lies on a cell is
// known only from the character the cell shows, and every change to the level
// is a print into a cell. These are the few moves the hero's turn, the enemy
// and the effects make on it, all kept inside the 40x25 grid: a cell outside it
// shows a wall, and a print aimed outside it is a failed step under the trap.

#include "console/console.h"

namespace play {

// A cell of the grid: row 1-25, column 1-40.
struct GridCell {
    int row = 0;
    int column = 0;
};

// GridCellOf's way for numbers that are not whole numbers on the grid.
[[gnu::cold]] bool GridCellRounded(float row, float column, GridCell& cell);

// Whether (row, column), rounded as the console rounds them, lies on the grid,
// and which cell it is. The hero and the enemy stand on whole numbers, which
// are taken at once.
inline bool GridCellOf(float row, float column, GridCell& cell) {
    if (row >= 1 && row <= console::ScreenRows && column >= 1 && column <= console::PictureColumns) {
        cell.row = static_cast<int>(row);
        cell.column = static_cast<int>(column);
        if (static_cast<float>(cell.row) == row && static_cast<float>(cell.column) == column) return true;
    }
    return GridCellRounded(row, column, cell);
}

// Whether (row, column), rounded as the console rounds them, lies on the grid.
inline bool OnGrid(float row, float column) {
    GridCell cell;
    return GridCellOf(row, column, cell);
}

// Deliberate (quirks: cells read by their pixels): the character a cell shows,
// matched by its pixels, so a cell drawn over until it matches no character
// reads as a blank, empty floor. Chosen (quirks: nothing outside the grid): a
// wall for a cell outside the grid, so nothing beyond the grid's edge is ever
// read.
inline char CellShows(console::Console& console, float row, float column) {
    GridCell cell;
    if (!GridCellOf(row, column, cell)) return '#';
    return static_cast<char>(console.CellChar(cell.row, cell.column));
}

// Puts the cursor on the cell. A cell outside the grid is not touched: the step
// fails under the trap (abandoning a shared routine) and the answer is false.
inline bool PlaceCursor(console::Console& console, float row, float column) {
    GridCell cell;
    if (!GridCellOf(row, column, cell)) {
        console.Trap().Fail(console::IllegalFunctionCall);
        return false;
    }
    console.SetCursorCell(cell.row, cell.column);
    return true;
}

// Blanks a cell: the cursor goes there and a blank is printed with a line end.
inline void BlankCell(console::Console& console, float row, float column) {
    if (PlaceCursor(console, row, column)) console.PrintLine(" ");
}

}  // namespace play
