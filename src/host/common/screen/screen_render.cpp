/*
 * Turns the console's current mode into an indexed pixel image or a grid of character cells,
 * reading the console and writing only to the caller's or the returned structure. RenderIndexed
 * copies the picture in the picture mode and hands everything else to the text renderer, which
 * draws glyphs only in the text mode; CellsOf splits the modes the same way. IndexedToArgb is a
 * second stage that sees nothing but a finished IndexedScreen, so the image has to be rendered
 * before it is converted.
 */
#include "host/common/screen/screen_render.h"

#include <array>

namespace host::common::inline screen {

namespace {

void RenderTextScreen(const console::Console& console, IndexedScreen& image) {
    image.widthPx = TextScreenWidthPx;
    image.heightPx = TextScreenHeightPx;
    image.pixels.assign(static_cast<std::size_t>(TextScreenWidthPx * TextScreenHeightPx), 0);
    image.palette.clear();
    for (int i = 0; i < TextColourCount; ++i)
        image.palette.push_back(ScaledColour(console::DefaultPalette()[static_cast<std::size_t>(i)]));
    // Size, zeroed pixels and palette are set before this test, so a mode that is neither picture
    // nor text still leaves a complete image of index 0 instead of the previous frame.
    if (console.Mode() != console::ScreenMode::TextMode) return;
    const auto& font = console::Font8x16();
    const auto& cells = console.TextCells();
    for (int row = 0; row < console::ScreenRows; ++row) {
        for (int column = 0; column < console::TextColumns; ++column) {
            const console::TextCell& cell =
                cells[static_cast<std::size_t>(row * console::TextColumns + column)];
            // Colour 20 is drawn as 20 % 16 = 4. The remainder also keeps the index inside the
            // 16-entry palette built above.
            const auto colour = static_cast<std::uint8_t>(cell.colour % TextColourCount);
            const std::uint8_t* glyph = &font[static_cast<std::size_t>(cell.code) * TextGlyphHeightPx];
            for (int y = 0; y < TextGlyphHeightPx; ++y) {
                std::uint8_t* line = &image.pixels[static_cast<std::size_t>(
                    (row * TextGlyphHeightPx + y) * TextScreenWidthPx + column * console::CellSizePx)];
                for (int x = 0; x < console::CellSizePx; ++x) {
                    // The highest bit of a glyph row is its leftmost pixel: 0x80 >> 0 tests x = 0
                    // and 0x80 >> 7 tests x = 7. Unlit pixels keep the 0 from the assign.
                    if ((glyph[y] & (0x80 >> x)) != 0) line[x] = colour;
                }
            }
        }
    }
}

// The palette index most of the cell's lit (non-zero) pixels have, the
// lowest of a tie; 0 when none is lit.
std::uint8_t InkOfPictureCell(const console::Console& console, int row, int column) {
    std::array<std::uint8_t, console::PaletteSize> counts{};
    const auto& picture = console.Picture();
    for (int y = 0; y < console::CellSizePx; ++y) {
        const std::size_t line = static_cast<std::size_t>(
            (row * console::CellSizePx + y) * console::PictureWidthPx + column * console::CellSizePx);
        for (int x = 0; x < console::CellSizePx; ++x) ++counts[picture[line + static_cast<std::size_t>(x)]];
    }
    std::size_t best = 0;
    for (std::size_t index = 1; index < counts.size(); ++index) {
        // While best is still 0 the first lit index wins whatever the count of index 0, so a large
        // background cannot hide the ink. After that only a strictly larger count replaces it: 40
        // pixels of 0, 12 of 3 and 12 of 9 give 3.
        if (counts[index] > counts[best] || best == 0) {
            if (counts[index] > 0) best = index;
        }
    }
    return static_cast<std::uint8_t>(best);
}

}  // namespace

Rgb8 ScaledColour(const console::Rgb6& level) {
    // Adding 31, just under half of 63, makes the integer division round: level 32 gives 8191 / 63
    // = 130, where 8160 / 63 would be cut to 129.
    auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    return Rgb8{scale(level.red), scale(level.green), scale(level.blue)};
}

void RenderIndexed(const console::Console& console, IndexedScreen& image) {
    if (console.Mode() != console::ScreenMode::PictureMode) {
        RenderTextScreen(console, image);
        return;
    }
    image.widthPx = console::PictureWidthPx;
    image.heightPx = console::PictureHeightPx;
    image.pixels = console.Picture();
    image.palette.clear();
    for (const console::Rgb6& entry : console.CurrentPalette()) image.palette.push_back(ScaledColour(entry));
}

void IndexedToArgb(const IndexedScreen& image, std::vector<std::uint32_t>& argb) {
    // A full 256 entries let any byte pixel index the table without a bounds check, even when the
    // palette holds just 16 colours.
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < image.palette.size() && i < colours.size(); ++i) {
        const Rgb8& c = image.palette[i];
        colours[i] = 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
    }
    argb.resize(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) argb[i] = colours[image.pixels[i]];
}

ScreenCells CellsOf(const console::Console& console) {
    ScreenCells screen;
    screen.rows = console::ScreenRows;
    if (console.Mode() == console::ScreenMode::PictureMode) {
        screen.columns = console::PictureColumns;
        screen.cells.resize(static_cast<std::size_t>(screen.rows * screen.columns));
        for (int row = 0; row < screen.rows; ++row) {
            for (int column = 0; column < screen.columns; ++column) {
                ScreenCell& cell = screen.cells[static_cast<std::size_t>(row * screen.columns + column)];
                // CellChar is given positions counted from 1, while this loop and InkOfPictureCell
                // count from 0.
                cell.code = static_cast<std::uint8_t>(console.CellChar(row + 1, column + 1));
                cell.foreground = InkOfPictureCell(console, row, column);
                cell.background = 0;
            }
        }
        return screen;
    }
    screen.columns = console::TextColumns;
    screen.cells.resize(static_cast<std::size_t>(screen.rows * screen.columns));
    // The resized cells already hold ScreenCell's defaults, code 32 in colour 7, so returning here
    // gives a blank screen.
    if (console.Mode() != console::ScreenMode::TextMode) return screen;
    const auto& cells = console.TextCells();
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        ScreenCell& cell = screen.cells[i];
        cell.code = cells[i].code == 0 ? 32 : cells[i].code;
        cell.foreground = static_cast<std::uint8_t>(cells[i].colour % TextColourCount);
        cell.background = 0;
        // Blinking is read from the stored colour, not from the reduced foreground: colour 20
        // becomes foreground 4 with blink set.
        cell.blink = cells[i].colour >= TextColourCount;
    }
    return screen;
}

}  // namespace host::common::screen
