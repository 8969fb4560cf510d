/*
 * Renders the text screen as lines of UTF-8, with terminal colour sequences if asked, and writes
 * them to a stream. TextMirrorText takes one snapshot of the cells, finds the last row that has
 * something in it, and emits each row up to its last visible character, sending a colour only when
 * it changes. WriteTextMirror picks the colour mode from the kind of stream.
 */
#include "host/common/screen/text_mirror.h"

#include <unistd.h>

#include <optional>

#include "host/common/screen/screen_capture.h"
#include "host/common/screen/screen_render.h"

namespace host::common::inline screen {

namespace {

bool BlankCode(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

// The PC's colour order (blue before red) to the terminal's colour numbers.
int AnsiForeground(int colour) {
    // Colour 1 maps to 4 and gives 34; colour 9, in the bright half, gives 90 + 4 = 94.
    static constexpr int Order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int base = colour % 8;
    return ((colour % 16) < 8 ? 30 : 90) + Order[base];
}

std::string ColourSequence(const ScreenCell& cell) {
    // The leading 0 resets first, so blinking from an earlier cell does not carry over to a steady
    // one.
    std::string sequence = "\x1b[0;" + std::to_string(AnsiForeground(cell.foreground));
    if (cell.blink) sequence += ";5";  // colours 16-31 blink on the text screen
    return sequence + "m";
}

bool SameColour(const ScreenCell& a, const ScreenCell& b) {
    return a.foreground == b.foreground && a.blink == b.blink;
}

}  // namespace

std::string TextMirrorText(const console::Console& console, MirrorColours colours) {
    if (console.Mode() != console::ScreenMode::TextMode) return {};
    const ScreenCells screen = CellsOf(console);
    auto rowLength = [&](int row) {
        int length = screen.columns;
        while (length > 0 && BlankCode(screen.At(row, length - 1).code)) --length;
        return length;
    };
    int lastRow = screen.rows - 1;
    while (lastRow >= 0 && rowLength(lastRow) == 0) --lastRow;

    std::string text;
    // Kept across rows, because the terminal holds its colour over a line break; empty until a
    // sequence has been sent.
    std::optional<ScreenCell> colourShown;
    for (int row = 0; row <= lastRow; ++row) {
        const int length = rowLength(row);
        for (int column = 0; column < length; ++column) {
            const ScreenCell& cell = screen.At(row, column);
            // A blank looks the same in every colour, so it changes none.
            if (colours == MirrorColours::Ansi && !BlankCode(cell.code) &&
                (!colourShown || !SameColour(cell, *colourShown))) {
                text += ColourSequence(cell);
                colourShown = cell;
            }
            text += Cp437ToUtf8(cell.code);
        }
        text += '\n';
    }
    if (colours == MirrorColours::Ansi && colourShown) text += "\x1b[0m";
    return text;
}

void WriteTextMirror(const console::Console& console, std::FILE* out) {
    const MirrorColours colours = ::isatty(::fileno(out)) ? MirrorColours::Ansi : MirrorColours::Plain;
    const std::string text = TextMirrorText(console, colours);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

}  // namespace host::common::screen
