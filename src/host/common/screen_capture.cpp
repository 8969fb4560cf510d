#include "host/common/screen_capture.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <vector>

namespace host::common {

namespace {

// Code page 437 as the PC's video ROM draws it: the control codes have their
// graphic forms, and 0, 32 and 255 are blank.
// clang-format off
constexpr std::array<const char*, 256> Cp437Table = {
    " ",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►",  "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ",  "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0",  "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@",  "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P",  "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`",  "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p",  "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç",  "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É",  "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á",  "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░",  "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└",  "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨",  "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡",  "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};
// clang-format on

constexpr int TextScreenWidthPx = console::TextColumns * console::CellSizePx;  // 640
constexpr int TextGlyphHeightPx = 16;
constexpr int TextScreenHeightPx = console::ScreenRows * TextGlyphHeightPx;  // 400
constexpr int TextColourCount = 16;

png_color ScaledColour(const console::Rgb6& level) {
    // 6-bit levels to 8 bits, rounded: 63 gives 255, 21 gives 85, 42 gives 170.
    auto scale = [](std::uint8_t v) { return static_cast<png_byte>((v * 255 + 31) / 63); };
    return png_color{scale(level.red), scale(level.green), scale(level.blue)};
}

// The text screen as pixels: each cell's glyph of the 8x16 set in its colour on
// black. Blinking colours (16-31) are shown steady.
std::vector<std::uint8_t> TextScreenPixels(const console::Console& console) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(TextScreenWidthPx * TextScreenHeightPx), 0);
    if (console.Mode() != console::ScreenMode::TextMode) return pixels;
    const auto& font = console::Font8x16();
    const auto& cells = console.TextCells();
    for (int row = 0; row < console::ScreenRows; ++row) {
        for (int column = 0; column < console::TextColumns; ++column) {
            const console::TextCell& cell =
                cells[static_cast<std::size_t>(row * console::TextColumns + column)];
            const auto colour = static_cast<std::uint8_t>(cell.colour % TextColourCount);
            const std::uint8_t* glyph = &font[static_cast<std::size_t>(cell.code) * TextGlyphHeightPx];
            for (int y = 0; y < TextGlyphHeightPx; ++y) {
                std::uint8_t* line = &pixels[static_cast<std::size_t>(
                    (row * TextGlyphHeightPx + y) * TextScreenWidthPx + column * console::CellSizePx)];
                for (int x = 0; x < console::CellSizePx; ++x) {
                    if ((glyph[y] & (0x80 >> x)) != 0) line[x] = colour;
                }
            }
        }
    }
    return pixels;
}

// Writes an 8-bit indexed image. Everything libpng needs is prepared by the
// caller, so nothing here owns memory that a libpng error could skip past.
bool WriteIndexedPng(std::FILE* file, int widthPx, int heightPx, const png_color* palette, int paletteSize,
                     const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(widthPx), static_cast<png_uint_32>(heightPx), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string Cp437ToUtf8(unsigned char code) { return Cp437Table[code]; }

bool WriteScreenPng(const console::Console& console, const std::string& path) {
    const bool picture = console.Mode() == console::ScreenMode::PictureMode;
    std::vector<std::uint8_t> pixels;
    std::vector<png_color> palette;
    int widthPx = 0;
    int heightPx = 0;
    if (picture) {
        pixels = console.Picture();
        widthPx = console::PictureWidthPx;
        heightPx = console::PictureHeightPx;
        for (const auto& entry : console.CurrentPalette()) palette.push_back(ScaledColour(entry));
    } else {
        // The passing wide mode shows nothing: a blank text screen.
        pixels = TextScreenPixels(console);
        widthPx = TextScreenWidthPx;
        heightPx = TextScreenHeightPx;
        for (int i = 0; i < TextColourCount; ++i) {
            palette.push_back(ScaledColour(console::DefaultPalette()[static_cast<std::size_t>(i)]));
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(heightPx));
    for (int y = 0; y < heightPx; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y * widthPx)];

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written =
        WriteIndexedPng(file, widthPx, heightPx, palette.data(), static_cast<int>(palette.size()), rows);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::string ScreenCellsText(const console::Console& console) {
    const int columns =
        console.Mode() == console::ScreenMode::PictureMode ? console::PictureColumns : console::TextColumns;
    std::string text;
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            text += Cp437ToUtf8(static_cast<unsigned char>(console.CellChar(row, column)));
        }
        text += '\n';
    }
    return text;
}

}  // namespace host::common
