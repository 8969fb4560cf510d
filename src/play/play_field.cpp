/*
 * Rounds a position to its grid cell, or rejects it.
 */
#include "play/play_field.h"

namespace play {

bool GridCellRounded(float row, float column, GridCell& cell) {
    const auto r = console::RoundHalfEven(row);
    const auto c = console::RoundHalfEven(column);
    // Bounds apply after rounding: row 25.4 passes as 25.
    if (!r || !c || *r < 1 || *r > console::ScreenRows || *c < 1 || *c > console::PictureColumns)
        return false;
    cell = {*r, *c};
    return true;
}

}  // namespace play
