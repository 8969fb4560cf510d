#include "play/play_field.h"

namespace play {

std::optional<GridCell> GridCellRounded(float row, float column) {
    const auto r = console::RoundHalfEven(row);
    const auto c = console::RoundHalfEven(column);
    if (!r || !c || *r < 1 || *r > console::ScreenRows || *c < 1 || *c > console::PictureColumns) {
        return std::nullopt;
    }
    return GridCell{*r, *c};
}

}  // namespace play
