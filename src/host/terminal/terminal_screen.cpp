/*
 * Converts the console's screen into coloured character cells and writes them to a terminal as
 * escape sequences. ScreenOf makes the cells, approximating picture content with quarter block
 * characters in two colours. Painter compares them with what it last showed and appends moves,
 * colours and text for the cells that look different to the caller's string. To keep that output
 * short it remembers the cursor position and the colours in force, so its memory must match the
 * terminal; Forget drops it when something else has written there.
 */
#include "host/terminal/terminal_screen.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/common/screen/screen_capture.h"

namespace host::terminal {

namespace {

using common::Rgb8;

// The size test comes first, since a longer `end` would make the subtraction wrap round.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Text longer than the cell's array is cut. The array is cleared before the copy because LookSame
// compares it whole, so bytes beyond `length` must be equal too.
void SetText(TermCell& cell, std::string_view utf8) {
    cell.length = static_cast<std::uint8_t>(std::min<std::size_t>(utf8.size(), cell.text.size()));
    cell.text = {};
    std::memcpy(cell.text.data(), utf8.data(), cell.length);
}

// Code page 437 as UTF-8, once for all.
const std::array<TermCell, 256>& GlyphCells() {
    static const std::array<TermCell, 256> cells = [] {
        std::array<TermCell, 256> made{};
        for (int code = 0; code < 256; ++code) {
            SetText(made[static_cast<std::size_t>(code)],
                    common::Cp437ToUtf8(static_cast<unsigned char>(code)));
        }
        return made;
    }();
    return cells;
}

// Left squared, as callers only compare distances. The largest, black to white, is 195075 and fits
// an int.
int DistanceSquared(const Rgb8& a, const Rgb8& b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// Weighted for the eye and scaled by 1000, for comparison only: red 170 gives 50830, blue 170 only
// 19380.
int Brightness(const Rgb8& colour) { return 299 * colour.red + 587 * colour.green + 114 * colour.blue; }

struct Sum {
    int red = 0;
    int green = 0;
    int blue = 0;
    int count = 0;
    void Add(const Rgb8& colour, int weight = 1) {
        red += colour.red * weight;
        green += colour.green * weight;
        blue += colour.blue * weight;
        count += weight;
    }
    Rgb8 Mean() const {
        if (count == 0) return {};
        // Adding half the count rounds to the nearest: 85 and 170 sum to 255, and (255 + 1) / 2 is
        // 128.
        auto mean = [&](int total) { return static_cast<std::uint8_t>((total + count / 2) / count); };
        return Rgb8{mean(red), mean(green), mean(blue)};
    }
};

// A cell of picture content: the split of its four quarters into two groups
// of colours that leaves the least difference within the groups.
void BlockCell(const std::vector<std::uint8_t>& picture, const std::vector<Rgb8>& palette, int row,
               int column, TermCell& cell) {
    constexpr int Half = console::CellSizePx / 2;
    std::array<Rgb8, 4> quarter{};
    for (int q = 0; q < 4; ++q) {
        Sum sum;
        // Quarters run top left, top right, bottom left, bottom right. Bit q of the mask below
        // stands for quarter q, the same order in which QuarterBlock numbers its characters.
        const int y0 = row * console::CellSizePx + (q / 2) * Half;
        const int x0 = column * console::CellSizePx + (q % 2) * Half;
        for (int y = y0; y < y0 + Half; ++y) {
            for (int x = x0; x < x0 + Half; ++x) {
                sum.Add(palette[picture[static_cast<std::size_t>(y * console::PictureWidthPx + x)]]);
            }
        }
        quarter[static_cast<std::size_t>(q)] = sum.Mean();
    }
    int bestMask = 0;
    long bestError = -1;
    Rgb8 bestInk;
    Rgb8 bestPaper;
    // Mask 0 is the cell as one colour; a mask and its complement are the same split.
    for (int mask = 0; mask < 8; ++mask) {
        // Seven splits and the undivided cell cover all cases, since masks 8 to 15 are complements
        // of 7 to 0. With mask 0 the ink group is empty; its mean is black, but no quarter is
        // measured against it.
        Sum ink;
        Sum paper;
        for (int q = 0; q < 4; ++q) ((mask >> q) & 1 ? ink : paper).Add(quarter[static_cast<std::size_t>(q)]);
        const Rgb8 inkMean = ink.Mean();
        const Rgb8 paperMean = paper.Mean();
        long error = 0;
        for (int q = 0; q < 4; ++q) {
            error +=
                DistanceSquared(quarter[static_cast<std::size_t>(q)], (mask >> q) & 1 ? inkMean : paperMean);
        }
        // A tie keeps the earlier mask, so a cell of one colour stays at mask 0, whose error is
        // already 0, and becomes a blank below.
        if (bestError < 0 || error < bestError) {
            bestError = error;
            bestMask = mask;
            bestInk = inkMean;
            bestPaper = paperMean;
        }
    }
    if (bestMask == 0 || bestInk == bestPaper) {
        cell.text = {' ', 0, 0, 0};
        cell.length = 1;
        cell.foreground = bestPaper;
        cell.background = bestPaper;
        return;
    }
    // The brighter group is the character's, so that a terminal without
    // colours still shows the lit part.
    if (Brightness(bestInk) < Brightness(bestPaper)) {
        std::swap(bestInk, bestPaper);
        // Exchanging the colours must go with complementing the mask, or the picture would be
        // inverted. A dark top over a bright bottom is found as mask 3; it becomes 12, the lower
        // half block in the bright colour.
        bestMask ^= 15;
    }
    SetText(cell, QuarterBlock(bestMask));
    cell.foreground = bestInk;
    cell.background = bestPaper;
}

// Looks at palette indices, not colours: an index other than 0 counts as picture content even if
// its palette entry is black too.
bool AllOfColourZero(const std::vector<std::uint8_t>& picture, int row, int column) {
    for (int y = row * console::CellSizePx; y < (row + 1) * console::CellSizePx; ++y) {
        const std::uint8_t* line =
            &picture[static_cast<std::size_t>(y * console::PictureWidthPx + column * console::CellSizePx)];
        for (int x = 0; x < console::CellSizePx; ++x) {
            if (line[x] != 0) return false;
        }
    }
    return true;
}

// The 16 ANSI colours in the terminal's order, as the PC shows them.
constexpr std::array<Rgb8, 16> AnsiColours = {{
    {0, 0, 0},
    {170, 0, 0},
    {0, 170, 0},
    {170, 85, 0},
    {0, 0, 170},
    {170, 0, 170},
    {0, 170, 170},
    {170, 170, 170},
    {85, 85, 85},
    {255, 85, 85},
    {85, 255, 85},
    {255, 255, 85},
    {85, 85, 255},
    {255, 85, 255},
    {85, 255, 255},
    {255, 255, 255},
}};

// The channel levels of the 6 x 6 x 6 colour cube in the 256-colour palette. The first gap is
// wider than the others, so a step is searched for rather than calculated.
constexpr std::array<int, 6> CubeLevels = {0, 95, 135, 175, 215, 255};

// A tie keeps the lower step: 115 is 20 away from both 95 and 135 and gives step 1.
int NearestCubeStep(int level) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (std::abs(CubeLevels[static_cast<std::size_t>(i)] - level) <
            std::abs(CubeLevels[static_cast<std::size_t>(best)] - level))
            best = i;
    }
    return best;
}

void AppendNumber(int value, std::string& out) { out += std::to_string(value); }

}  // namespace

// The order sets the priority. A non-null `noColour` wins whatever its text, then `colourTerm`,
// then the ending of `term`: "xterm-256color" gives 256 colours, but true colour when `colourTerm`
// is "truecolor". Null names count as unrecognised and end at sixteen.
ColourDepth DetectColourDepth(const char* term, const char* colourTerm, const char* noColour) {
    if (noColour != nullptr) return ColourDepth::None;
    const std::string_view colours = colourTerm != nullptr ? colourTerm : "";
    if (colours == "truecolor" || colours == "24bit") return ColourDepth::TrueColour;
    const std::string_view name = term != nullptr ? term : "";
    if (EndsWith(name, "-direct")) return ColourDepth::TrueColour;
    if (EndsWith(name, "-256color")) return ColourDepth::Palette256;
    return ColourDepth::Sixteen;
}

// A blank's foreground cannot be seen, so a difference there alone does not make Paint rewrite the
// cell.
bool LookSame(const TermCell& a, const TermCell& b) {
    if (a.length != b.length || a.text != b.text || !(a.background == b.background) || a.blink != b.blink)
        return false;
    return a.IsBlank() || a.foreground == b.foreground;
}

const char* QuarterBlock(int quarters) {
    static constexpr const char* Blocks[16] = {" ", "▘", "▝", "▀", "▖", "▌", "▞", "▛",
                                               "▗", "▚", "▐", "▜", "▄", "▙", "▟", "█"};
    // The mask keeps the index within the table for any int.
    return Blocks[quarters & 15];
}

void ScreenOf(const console::Console& console, TermScreen& screen) {
    const common::ScreenCells cells = common::CellsOf(console);
    screen.columns = cells.columns;
    screen.rows = cells.rows;
    screen.cells.resize(cells.cells.size());
    const auto& glyphs = GlyphCells();
    // In picture mode a cell with a character is shown as that character on colour 0, and picture
    // content is looked at only where the code is blank. Colours come from the current palette, so
    // a palette change alone can change the cells.
    if (console.Mode() == console::ScreenMode::PictureMode) {
        std::vector<Rgb8> palette;
        palette.reserve(console::PaletteSize);
        for (const console::Rgb6& entry : console.CurrentPalette())
            palette.push_back(common::ScaledColour(entry));
        const auto& picture = console.Picture();
        for (int row = 0; row < cells.rows; ++row) {
            for (int column = 0; column < cells.columns; ++column) {
                const common::ScreenCell& from = cells.At(row, column);
                TermCell& cell = screen.cells[static_cast<std::size_t>(row * cells.columns + column)];
                const bool blank = from.code == 0 || from.code == 32 || from.code == 255;
                if (blank && !AllOfColourZero(picture, row, column)) {
                    BlockCell(picture, palette, row, column, cell);
                    continue;
                }
                cell = glyphs[from.code];
                // A blank gets the background as its foreground as well, so its invisible colour
                // does not depend on what the console reports.
                cell.background = palette[0];
                cell.foreground = blank ? palette[0] : palette[from.foreground];
            }
        }
        return;
    }
    const Rgb8 black{};
    for (std::size_t i = 0; i < cells.cells.size(); ++i) {
        const common::ScreenCell& from = cells.cells[i];
        TermCell& cell = screen.cells[i];
        // Copies the whole cell, colours and blink included, so it has to come before the lines
        // that set them. Text mode uses the default palette, with the remainder keeping the index
        // in range, on plain black.
        cell = glyphs[from.code];
        cell.foreground = common::ScaledColour(console::DefaultPalette()[from.foreground % 16]);
        cell.background = black;
        cell.blink = from.blink;
    }
}

// Picks the nearer of the best cube entry (from 16) and the best grey (from 232). {170, 85, 0}
// takes steps 3, 1, 0 and gives 16 + 108 + 6 = 130. {85, 85, 85} is 27 from grey 88 but 300 from
// cube level 95, and gives 240.
int Nearest256(const Rgb8& colour) {
    const int r = NearestCubeStep(colour.red);
    const int g = NearestCubeStep(colour.green);
    const int b = NearestCubeStep(colour.blue);
    const Rgb8 cube{static_cast<std::uint8_t>(CubeLevels[static_cast<std::size_t>(r)]),
                    static_cast<std::uint8_t>(CubeLevels[static_cast<std::size_t>(g)]),
                    static_cast<std::uint8_t>(CubeLevels[static_cast<std::size_t>(b)])};
    const int average = (colour.red + colour.green + colour.blue) / 3;
    // Greys run from 8 to 238 in tens, and the 5 rounds to the nearest. The clamp is needed at the
    // bright end: an average of 255 would give step 25.
    const int greyStep = std::clamp((average - 8 + 5) / 10, 0, 23);
    const auto greyLevel = static_cast<std::uint8_t>(8 + 10 * greyStep);
    const Rgb8 grey{greyLevel, greyLevel, greyLevel};
    if (DistanceSquared(colour, grey) < DistanceSquared(colour, cube)) return 232 + greyStep;
    return 16 + 36 * r + 6 * g + b;
}

int Nearest16(const Rgb8& colour) {
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (DistanceSquared(colour, AnsiColours[static_cast<std::size_t>(i)]) <
            DistanceSquared(colour, AnsiColours[static_cast<std::size_t>(best)]))
            best = i;
    }
    return best;
}

// The next Paint then clears and draws everything, whatever shown_ still holds, and sends a colour
// reset first.
void Painter::Forget() {
    known_ = false;
    cursorRow_ = -1;
    cursorColumn_ = -1;
    coloursKnown_ = false;
}

// Rows and columns count from 0 here and from 1 in the sequence. Writing a cell already advances
// the cursor, so neighbouring changes need no move. From column 5 to 9 of a row a relative ESC [4C
// is enough; another row, a step back or an unknown position (-1) takes the absolute form.
void Painter::MoveTo(int row, int column, std::string& out) {
    if (row == cursorRow_ && column == cursorColumn_) return;
    if (row == cursorRow_ && cursorColumn_ >= 0 && column > cursorColumn_) {
        const int ahead = column - cursorColumn_;
        out += "\x1b[";
        if (ahead > 1) AppendNumber(ahead, out);
        out += 'C';
    } else {
        out += "\x1b[";
        AppendNumber(row + 1, out);
        out += ';';
        AppendNumber(column + 1, out);
        out += 'H';
    }
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Painter::AppendColour(const Rgb8& colour, bool foreground, std::string& out) const {
    switch (depth_) {
        case ColourDepth::None:
            return;
        case ColourDepth::Sixteen: {
            const int index = Nearest16(colour);
            // Indexes 8 to 15 are the bright colours, 60 above the normal ones: foreground 9 gives
            // 30 + 60 + 1 = 91, background 4 gives 44.
            AppendNumber((foreground ? 30 : 40) + (index >= 8 ? 60 : 0) + index % 8, out);
            return;
        }
        case ColourDepth::Palette256:
            out += foreground ? "38;5;" : "48;5;";
            AppendNumber(Nearest256(colour), out);
            return;
        case ColourDepth::TrueColour:
            out += foreground ? "38;2;" : "48;2;";
            AppendNumber(colour.red, out);
            out += ';';
            AppendNumber(colour.green, out);
            out += ';';
            AppendNumber(colour.blue, out);
            return;
    }
}

// Collects the changes into one sequence and updates the remembered state along with them. On
// sixteen colours, a blank on black after Forget gives "0;40".
void Painter::SetColours(const TermCell& cell, std::string& out) {
    std::string parts;
    auto part = [&](std::string_view text) {
        if (!parts.empty()) parts += ';';
        parts += text;
    };
    if (!coloursKnown_) {
        // The reset has to come first, as it cancels whatever precedes it. It leaves the
        // terminal's own default colours, which are not known here, so both colours count as unset
        // until sent.
        part("0");
        foregroundKnown_ = false;
        backgroundKnown_ = false;
        colours_.blink = false;
        coloursKnown_ = true;
    }
    if (depth_ != ColourDepth::None) {
        // A blank shows no foreground, so it keeps the one set.
        if (!cell.IsBlank() && (!foregroundKnown_ || !(colours_.foreground == cell.foreground))) {
            std::string colour;
            AppendColour(cell.foreground, true, colour);
            part(colour);
            colours_.foreground = cell.foreground;
            foregroundKnown_ = true;
        }
        if (!backgroundKnown_ || !(colours_.background == cell.background)) {
            std::string colour;
            AppendColour(cell.background, false, colour);
            part(colour);
            colours_.background = cell.background;
            backgroundKnown_ = true;
        }
    }
    if (colours_.blink != cell.blink) {
        part(cell.blink ? "5" : "25");
        colours_.blink = cell.blink;
    }
    // Sending the sequence without parameters would not be harmless: the terminal takes it as a
    // full reset.
    if (parts.empty()) return;
    out += "\x1b[";
    out += parts;
    out += 'm';
}

void Painter::Paint(const TermScreen& screen, int top, int left, int terminalColumns, std::string& out) {
    // `terminalColumns` is not part of this test, so a change of the terminal's width alone does
    // not bring a full redraw.
    const bool redraw = !known_ || top != top_ || left != left_ || screen.columns != shown_.columns ||
                        screen.rows != shown_.rows;
    if (redraw) {
        // Colours are reset before the clearing because many terminals erase with the current
        // background.
        out += "\x1b[0m\x1b[2J";
        coloursKnown_ = false;
        cursorRow_ = -1;
        cursorColumn_ = -1;
        top_ = top;
        left_ = left;
    }
    if (shown_.cells.size() != screen.cells.size()) shown_.cells.resize(screen.cells.size());
    shown_.columns = screen.columns;
    shown_.rows = screen.rows;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row * screen.columns + column);
            const TermCell& cell = screen.cells[i];
            if (!redraw && LookSame(cell, shown_.cells[i])) continue;
            MoveTo(top + row, left + column, out);
            SetColours(cell, out);
            out.append(cell.text.data(), cell.length);
            // Recorded only for cells actually written, so shown_ keeps describing the terminal. A
            // skipped blank may keep an older foreground there, which LookSame ignores.
            shown_.cells[i] = cell;
            ++cursorColumn_;
            // At the terminal's last column the cursor stays put (no wrap) on
            // some terminals and not others.
            if (left + column + 1 >= terminalColumns) cursorColumn_ = -1, cursorRow_ = -1;
        }
    }
    known_ = true;
}

// Centres the lines on a cleared screen, cutting what is too wide and dropping rows that do not
// fit. Width is counted in bytes, so the centring holds for ASCII text only. Three lines on 24
// rows start at (24 - 3) / 2 = 10, sent as row 11.
void Painter::PaintMessage(const std::vector<std::string>& lines, int terminalColumns, int terminalRows,
                           std::string& out) {
    out += "\x1b[0m\x1b[2J";
    const int count = static_cast<int>(lines.size());
    const int first = std::max(0, (terminalRows - count) / 2);
    for (int i = 0; i < count && first + i < terminalRows; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        const int width = std::min(static_cast<int>(line.size()), std::max(terminalColumns, 0));
        const int column = std::max(0, (terminalColumns - width) / 2);
        out += "\x1b[" + std::to_string(first + i + 1) + ';' + std::to_string(column + 1) + 'H';
        out.append(line, 0, static_cast<std::size_t>(width));
    }
    // The message has replaced the cells in shown_, so without this the next Paint would skip
    // unchanged cells and leave parts of the message standing.
    Forget();
}

}  // namespace host::terminal
