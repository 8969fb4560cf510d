#include "host/common/screen_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "host/common/indexed_png.h"
#include "host/common/screen_render.h"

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

// Writes the screen as the indexed image of a `shot` to an open file.
bool WriteScreenTo(std::FILE* file, const console::Console& console) {
    IndexedScreen image;
    RenderIndexed(console, image);
    return WriteIndexedPng(file, image);
}

}  // namespace

// An unsigned char cannot go past the 256 entries, so no range check is needed. A character can
// take up to three bytes, so the length of a text is not its number of columns.
std::string Cp437ToUtf8(unsigned char code) { return Cp437Table[code]; }

bool WriteScreenPng(const console::Console& console, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = WriteScreenTo(file, console);
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        std::remove(path.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Chosen (quirks: new screenshots): the file is made new, never opened through a
// link or over a file already there.
NewPng CreateScreenPng(const console::Console& console, const std::string& path) {
    // O_EXCL fails on every name that is taken, a link leading nowhere too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? NewPng::Exists : NewPng::Failed;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
        return NewPng::Failed;
    }
    const bool written = WriteScreenTo(file, console);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return NewPng::Failed;
    }
    return NewPng::Written;
}

std::string ScreenCellsText(const console::Console& console) {
    const ScreenCells screen = CellsOf(console);
    std::string text;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column)
            text += Cp437ToUtf8(screen.At(row, column).code);
        // The last row ends with a line end too.
        text += '\n';
    }
    return text;
}

}  // namespace host::common
