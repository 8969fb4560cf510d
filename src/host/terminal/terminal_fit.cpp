#include "host/terminal/terminal_fit.h"

#include <algorithm>

namespace host::terminal {

namespace {

// The line a level's title stands in: above the two lowest rows.
constexpr int RowsBelowCaption = 2;

bool SameColour(const common::Rgb8& a, const common::Rgb8& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The screen's paper: the colour its characters stand on (black when it shows none).
common::Rgb8 PaperOf(const TermScreen& screen) {
    for (const TermCell& cell : screen.cells) {
        if (!cell.IsBlank() && cell.length == 1) return cell.background;
    }
    return common::Rgb8{};
}

bool BlankRow(const TermScreen& screen, int row, const common::Rgb8& paper) {
    for (int column = 0; column < screen.columns; ++column) {
        const TermCell& cell = screen.At(row, column);
        if (!cell.IsBlank() || !SameColour(cell.background, paper)) return false;
    }
    return true;
}

// A quarter block (U+2580-U+259F), which shows picture content.
bool IsBlock(const TermCell& cell) {
    return cell.length == 3 && cell.text[0] == '\xe2' && cell.text[1] == '\x96' &&
           static_cast<unsigned char>(cell.text[2]) >= 0x80 &&
           static_cast<unsigned char>(cell.text[2]) <= 0x9f;
}

}  // namespace

void FitToLeastRows(const TermScreen& screen, TermScreen& fitted, std::string& caption) {
    if (screen.rows <= LeastRows) {
        fitted = screen;
        return;
    }
    const common::Rgb8 paper = PaperOf(screen);
    int left = -1;
    for (int row = screen.rows - 1; row >= 0 && left < 0; --row) {
        if (BlankRow(screen, row, paper)) left = row;
    }
    if (left < 0) {
        left = std::max(0, screen.rows - 1 - RowsBelowCaption);
        std::string text;
        bool picture = false;
        for (int column = 0; column < screen.columns; ++column) {
            const TermCell& cell = screen.At(left, column);
            picture = picture || IsBlock(cell) || (cell.IsBlank() && !SameColour(cell.background, paper));
            text.append(cell.text.data(), cell.length);
        }
        const std::size_t first = text.find_first_not_of(' ');
        if (!picture && first != std::string::npos)
            caption = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    }
    // Any further rows beyond the least are left out from the bottom.
    fitted.columns = screen.columns;
    fitted.rows = LeastRows;
    fitted.cells.clear();
    for (int row = 0;
         row < screen.rows && fitted.rows * fitted.columns > static_cast<int>(fitted.cells.size()); ++row) {
        if (row == left) continue;
        for (int column = 0; column < screen.columns; ++column)
            fitted.cells.push_back(screen.At(row, column));
    }
}

}  // namespace host::terminal
