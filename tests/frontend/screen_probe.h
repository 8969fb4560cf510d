#pragma once
// Reading the screen back in the front end's tests: the characters of a run of
// cells, the colour a picture cell's character is drawn in (from its pixels),
// the cells of the text screen, and a host that looks at the screen at chosen
// moments of a run while the game goes on.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "support/test_host.h"

namespace probe {

// The characters that cells (row, first) onward show, `length` of them.
inline std::string CellText(const console::Console& console, int row, int first, int length) {
    std::string text;
    for (int column = first; column < first + length; ++column) {
        text += static_cast<char>(console.CellChar(row, column));
    }
    return text;
}

constexpr int MixedInk = -1;

// The colour of a picture cell's ink: 0 for a cell without ink, MixedInk when
// its ink pixels are not all of one colour.
inline int InkColour(const console::Console& console, int row, int column) {
    const std::vector<std::uint8_t>& picture = console.Picture();
    int colour = 0;
    for (int y = 0; y < console::CellSizePx; ++y) {
        for (int x = 0; x < console::CellSizePx; ++x) {
            const int xPx = console::CellSizePx * (column - 1) + x;
            const int yPx = console::CellSizePx * (row - 1) + y;
            const int value = picture[static_cast<std::size_t>(yPx * console::PictureWidthPx + xPx)];
            if (value == 0) continue;
            if (colour == 0) {
                colour = value;
            } else if (value != colour) {
                return MixedInk;
            }
        }
    }
    return colour;
}

inline int Pixel(const console::Console& console, int xPx, int yPx) {
    return console.Picture()[static_cast<std::size_t>(yPx * console::PictureWidthPx + xPx)];
}

inline const console::TextCell& TextCellAt(const console::Console& console, int row, int column) {
    return console.TextCells()[static_cast<std::size_t>((row - 1) * console::TextColumns + (column - 1))];
}

// A run of text expected on a picture row: its characters and their colour.
struct Span {
    int row = 0;
    int column = 0;
    std::string_view text;
    int colour = 0;
};

// What differs from the expected picture rows first to last: every character
// of the runs, the ink colour of each one that is not blank, and a blank in
// every cell no run covers.
inline std::vector<std::string> Mismatches(const console::Console& console, const std::vector<Span>& runs,
                                           int firstRow, int lastRow) {
    std::vector<std::string> mismatches;
    std::vector<bool> covered(static_cast<std::size_t>(console::ScreenRows * console::PictureColumns), false);
    const auto where = [](int row, int column) {
        return "row " + std::to_string(row) + " column " + std::to_string(column);
    };
    for (const Span& run : runs) {
        for (std::size_t i = 0; i < run.text.size(); ++i) {
            const int column = run.column + static_cast<int>(i);
            covered[static_cast<std::size_t>((run.row - 1) * console::PictureColumns + column - 1)] = true;
            const char expected = run.text[i];
            const int shown = console.CellChar(run.row, column);
            if (shown != static_cast<unsigned char>(expected)) {
                mismatches.push_back(where(run.row, column) + ": '" +
                                     std::string(1, static_cast<char>(shown)) + "' for '" +
                                     std::string(1, expected) + "'");
            } else if (expected != ' ' && InkColour(console, run.row, column) != run.colour) {
                mismatches.push_back(where(run.row, column) + ": colour " +
                                     std::to_string(InkColour(console, run.row, column)) + " for " +
                                     std::to_string(run.colour));
            }
        }
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            if (covered[static_cast<std::size_t>((row - 1) * console::PictureColumns + column - 1)]) continue;
            if (console.CellChar(row, column) != ' ' || InkColour(console, row, column) != 0) {
                mismatches.push_back(where(row, column) + ": '" +
                                     std::string(1, static_cast<char>(console.CellChar(row, column))) +
                                     "' where a blank belongs");
            }
        }
    }
    return mismatches;
}

// A test host that calls the given looks at the screen once the virtual clock
// has reached their moments, then lets the game go on.
class WatchingHost : public testsupport::TestHost {
public:
    void LookAt(double seconds, std::function<void(console::Console&)> look) {
        looks_.push_back({static_cast<std::int64_t>(seconds * 1e9), std::move(look)});
    }

    void AfterCall(console::Console& console, console::HostCall call, bool idle) override {
        while (next_ < looks_.size() && nowNs >= looks_[next_].atNs) {
            looks_[next_++].look(console);
        }
        TestHost::AfterCall(console, call, idle);
    }

    std::size_t LooksTaken() const { return next_; }

private:
    struct Look {
        std::int64_t atNs = 0;
        std::function<void(console::Console&)> look;
    };
    std::vector<Look> looks_;
    std::size_t next_ = 0;
};

}  // namespace probe
