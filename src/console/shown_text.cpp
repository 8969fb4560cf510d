/*
 * Turns bytes into text for messages, one byte at a time, through a table of 256 UTF-8 strings
 * indexed by code. Both text functions send control bytes to the same escape; they differ in the
 * other bytes, which one copies and the other looks up in the table.
 */
#include "console/shown_text.h"

#include <array>

namespace console {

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

bool IsControl(unsigned char code) { return code < 32 || code == 127; }

void AppendEscaped(std::string& shown, unsigned char code) {
    // The high four bits give the first digit and the low four the second, so 27 becomes \x1b.
    // There are two digits even for small codes: 7 becomes \x07.
    constexpr char Hex[] = "0123456789abcdef";
    shown += "\\x";
    shown += Hex[code >> 4];
    shown += Hex[code & 15];
}

}  // namespace

// The table has an entry for each value an unsigned char can hold, so no range check is needed.
// The result points to a string literal, which the caller must not free.
const char* Cp437Utf8(unsigned char code) { return Cp437Table[code]; }

std::string EscapedText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        // Bytes of a multi-byte UTF-8 character are 128 or more, so they are not taken for control
        // bytes and the character stays whole.
        if (IsControl(code)) {
            AppendEscaped(shown, code);
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string GameFileText(std::string_view bytes) {
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, byte 0x81 would be a negative index; as an unsigned code it is 129
        // and finds "ü".
        const auto code = static_cast<unsigned char>(c);
        if (IsControl(code)) {
            AppendEscaped(shown, code);
        } else {
            // Control codes were escaped above, so their graphic forms in the table are not used
            // here.
            shown += Cp437Table[code];
        }
    }
    return shown;
}

}  // namespace console
