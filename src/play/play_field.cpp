#include "play/play_field.h"

namespace play {

bool OnGrid(float row, float column) {
    const auto r = console::RoundHalfEven(row);
    const auto c = console::RoundHalfEven(column);
    return r && c && *r >= 1 && *r <= console::ScreenRows && *c >= 1 && *c <= console::PictureColumns;
}

char CellShows(console::Console& console, float row, float column) {
    if (!OnGrid(row, column)) return '#';
    const auto code = console.ReadCellChar(row, column);
    if (!code) return '#';
    return static_cast<char>(*code);
}

bool PlaceCursor(console::Console& console, float row, float column) {
    if (!OnGrid(row, column)) {
        console.Trap().Fail(console::IllegalFunctionCall);
        return false;
    }
    console.SetCursor(row, column);
    return true;
}

void BlankCell(console::Console& console, float row, float column) {
    if (PlaceCursor(console, row, column)) console.PrintLine(" ");
}

}  // namespace play
