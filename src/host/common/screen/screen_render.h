#pragma once
// What the screen shows, turned into something a host can put on its own
// display: pixels for a window or a PNG, or cells with colours for the text
// captures, the text mirror and any host that draws with characters. Pure
// reading of the console: nothing here touches a file or a device.

#include <cstdint>
#include <vector>

#include "console/console.h"

namespace host::common::inline screen {

// The text screen drawn with the 8x16 character set.
constexpr int TextScreenWidthPx = console::TextColumns * console::CellSizePx;  // 640
constexpr int TextGlyphHeightPx = 16;
constexpr int TextScreenHeightPx = console::ScreenRows * TextGlyphHeightPx;  // 400
constexpr int TextColourCount = 16;

struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A palette level of 0-63 as 0-255, rounded: 63 gives 255, 21 gives 85, 42 gives 170.
Rgb8 ScaledColour(const console::Rgb6& level);

// The screen as an indexed image: in the picture mode the 320x200 palette
// indices with the current palette (256 colours); on the text screen 640x400
// pixels, each cell's glyph in its colour on black, with the 16 text colours
// (blinking colours 16-31 shown steady). The passing wide mode shows a blank
// text screen.
struct IndexedScreen {
    int widthPx = 0;
    int heightPx = 0;
    std::vector<std::uint8_t> pixels;  // widthPx x heightPx indices, row by row
    std::vector<Rgb8> palette;
};

// Fills `image` with what the screen shows; its memory is reused from call to call.
void RenderIndexed(const console::Console& console, IndexedScreen& image);

// The image as 0xAARRGGBB words (alpha always 255), row by row, for a window.
void IndexedToArgb(const IndexedScreen& image, std::vector<std::uint32_t>& argb);

// One cell as a host that draws characters shows it.
struct ScreenCell {
    std::uint8_t code = 32;       // code page 437
    std::uint8_t foreground = 7;  // a palette index (picture) or a text colour 0-15
    std::uint8_t background = 0;
    bool blink = false;  // text colours 16-31
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The screen as rows of cells: 40 columns in the picture mode, 80 on the text
// screen (the wide mode: a blank text screen), 25 rows.
// - Picture: the character that reading the cell back gives (a cell whose pixels
//   match no glyph is a blank), in the palette index that most of its lit pixels
//   have (the lowest index of a tie; 0 when nothing is lit), on index 0, which
//   is what the cell reading takes for the background.
// - Text screen: the stored code (0 as a blank) in its colour on black.
struct ScreenCells {
    int columns = 0;
    int rows = 0;
    std::vector<ScreenCell> cells;                     // row by row
    const ScreenCell& At(int row, int column) const {  // 0-based
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

ScreenCells CellsOf(const console::Console& console);

}  // namespace host::common::screen
