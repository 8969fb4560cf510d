#pragma once
// The screen as the play field. Once a level is drawn, what lies on a cell is
// known only from the character the cell shows, and every change to the level
// is a print into a cell. These are the few moves the hero's turn, the enemy
// and the effects make on it, all kept inside the 40x25 grid: a cell outside it
// shows a wall, and a print aimed outside it is a failed step under the trap.

#include <optional>

#include "console/console.h"

namespace play {

// A cell of the grid: row 1-25, column 1-40.
struct GridCell {
    int row = 0;
    int column = 0;
};

// GridCellOf's way for numbers that are not both whole.
[[gnu::cold]] std::optional<GridCell> GridCellRounded(float row, float column);

// The cell (row, column) stands for, rounded as the console rounds them, if it
// lies on the grid. The hero and the enemy stand on whole numbers, which are
// taken at once.
inline std::optional<GridCell> GridCellOf(float row, float column) {
    GridCell cell;
    if (!console::IsWhole(row, cell.row) || !console::IsWhole(column, cell.column)) {
        return GridCellRounded(row, column);
    }
    if (cell.row < 1 || cell.row > console::ScreenRows || cell.column < 1 ||
        cell.column > console::PictureColumns) {
        return std::nullopt;
    }
    return cell;
}

// Whether (row, column), rounded as the console rounds them, lies on the grid.
inline bool OnGrid(float row, float column) { return GridCellOf(row, column).has_value(); }

// Deliberate (quirks: cells read by their pixels): the character a cell shows,
// matched by its pixels, so a cell drawn over until it matches no character
// reads as a blank, empty floor. Chosen (quirks: nothing outside the grid): a
// wall for a cell outside the grid, so nothing beyond the grid's edge is ever
// read.
inline char CellShows(console::Console& console, float row, float column) {
    const std::optional<GridCell> cell = GridCellOf(row, column);
    if (!cell) return '#';
    return static_cast<char>(console.CellChar(cell->row, cell->column));
}

// Puts the cursor on the cell. A cell outside the grid is not touched: the step
// fails under the trap (abandoning a shared routine) and the answer is false.
inline bool PlaceCursor(console::Console& console, float row, float column) {
    const std::optional<GridCell> cell = GridCellOf(row, column);
    if (!cell) {
        console.Trap().Fail(console::IllegalFunctionCall);
        return false;
    }
    console.SetCursorCell(cell->row, cell->column);
    return true;
}

// Blanks a cell: the cursor goes there and a blank is printed with a line end.
inline void BlankCell(console::Console& console, float row, float column) {
    if (PlaceCursor(console, row, column)) console.PrintLine(" ");
}

}  // namespace play
