#pragma once
// What a terminal is to show, and the painter that shows it: the console's
// screen as terminal cells (a character in its colours; block characters in
// the nearest colours for cells that hold picture content rather than a
// character), the colours the terminal can show, and the bytes that bring the
// terminal from what it shows to what the game shows, rewriting only the
// cells that changed. Pure: nothing here touches a device; the bytes are
// handed back to the caller.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/screen/screen_render.h"

namespace host::terminal {

// The colours a terminal can show, from its environment.
enum class ColourDepth { None, Sixteen, Palette256, TrueColour };

// NO_COLOR set (to anything) gives None; COLORTERM "truecolor" or "24bit"
// gives TrueColour; a TERM ending in "-256color" (or "-direct") Palette256 or
// TrueColour; any other terminal Sixteen. Null pointers are unset variables.
ColourDepth DetectColourDepth(const char* term, const char* colourTerm, const char* noColour);

// One terminal cell: its character as UTF-8 and its colours.
struct TermCell {
    std::array<char, 4> text{' ', 0, 0, 0};
    std::uint8_t length = 1;
    common::Rgb8 foreground;
    common::Rgb8 background;
    bool blink = false;
    bool IsBlank() const { return length == 1 && text[0] == ' '; }
};

// Whether two cells look the same: a blank's foreground does not show.
bool LookSame(const TermCell& a, const TermCell& b);

struct TermScreen {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells;  // row by row
    const TermCell& At(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// The screen as terminal cells: 40 x 25 in the picture mode, 80 x 25 on the
// text screen (and in the passing wide mode, blank).
// - A cell the console reads as a character shows it (code page 437 as
//   Unicode) in the colour most of its lit pixels have, on colour 0.
// - A blank cell whose pixels are not all of colour 0 holds picture content:
//   its four quarters are split into the two groups of nearest colours, shown
//   as a quarter-block character in the brighter group's colour on the
//   other's (a plain blank in their colour when the cell is of one colour).
// - The text screen shows its characters in the 16 text colours on black.
void ScreenOf(const console::Console& console, TermScreen& screen);

// The quarter-block character for four quarters (bit 0: upper left, 1: upper
// right, 2: lower left, 3: lower right) as UTF-8.
const char* QuarterBlock(int quarters);

// The nearest colour of the 256-colour palette's cube and greys (16-255).
int Nearest256(const common::Rgb8& colour);
// The nearest of the 16 ANSI colours (0-7, 8-15 bright), taken as the PC's.
int Nearest16(const common::Rgb8& colour);

// Brings a terminal from what it shows to a screen, keeping a model of what
// the terminal shows so that only changed cells are written.
class Painter {
public:
    explicit Painter(ColourDepth depth) : depth_(depth) {}

    // What the terminal shows is no longer known (it was cleared, resized,
    // given back and taken again): the next Paint clears it and writes all.
    void Forget();

    // Appends to `out` what makes a terminal of `terminalColumns` show
    // `screen` with its top left corner at (`top`, `left`), 0-based.
    void Paint(const TermScreen& screen, int top, int left, int terminalColumns, std::string& out);

    // Appends to `out` what clears the terminal and shows `lines` centred in
    // it, each cut to the terminal's width; the screen is then forgotten.
    void PaintMessage(const std::vector<std::string>& lines, int terminalColumns, int terminalRows,
                      std::string& out);

private:
    void MoveTo(int row, int column, std::string& out);
    void SetColours(const TermCell& cell, std::string& out);
    void AppendColour(const common::Rgb8& colour, bool foreground, std::string& out) const;

    ColourDepth depth_;
    bool known_ = false;
    int top_ = 0;
    int left_ = 0;
    TermScreen shown_;
    // The terminal's cursor (-1: not known) and its colours: none of them
    // known until the painter has reset them.
    int cursorRow_ = -1;
    int cursorColumn_ = -1;
    bool coloursKnown_ = false;
    bool foregroundKnown_ = false;
    bool backgroundKnown_ = false;
    TermCell colours_;
};

}  // namespace host::terminal
