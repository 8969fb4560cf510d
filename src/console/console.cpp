/*
 * Models a PC-style console: a screen held as palette-indexed pixels or as text cells, a key queue
 * and a pointer queue, a random number generator, tones and a clock, with time and waiting left to
 * a Host. Printing in picture mode keeps a key for each cell beside the pixels and may put the
 * painting off, so code that draws, clears or scrolls settles the waiting cells first. Arguments
 * arrive as floats, are made whole, and are refused through trap_ when out of range. Screen
 * changes call Touch, while taken input, tones and waits raise events_. MarkPass records these,
 * and OfferIdlePasses compares two marks to tell the host which loop passes it may skip.
 */
#include "console/console.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "console/portable.h"

namespace console {

namespace {

#include "console_data.inc"

constexpr std::int64_t NsPerSecond = 1000000000;

// Where a glyph's 8 rows stand as one number, for matching a cell's ink pattern.
std::uint64_t GlyphKey(const std::uint8_t* rows) {
    // The top row ends up in the highest byte, so two glyphs share a key only when all 8 rows
    // match.
    std::uint64_t key = 0;
    for (int i = 0; i < 8; ++i) key = (key << 8) | rows[i];
    return key;
}

// The first code whose glyph has each ink pattern; codes 0, 32 and 255 are
// all blank, so the blank pattern finds code 0.
const std::unordered_map<std::uint64_t, int>& GlyphCodes() {
    static const std::unordered_map<std::uint64_t, int> codes = [] {
        std::unordered_map<std::uint64_t, int> map;
        for (int code = 0; code < 256; ++code) {
            // emplace leaves an entry that is already there, and the codes are visited upwards, so
            // the lowest code of a shared glyph wins. Assigning through operator[] would keep the
            // highest instead.
            map.emplace(GlyphKey(&Font8x8()[static_cast<std::size_t>(code) * 8]), code);
        }
        return map;
    }();
    return codes;
}

// For each pattern of a glyph row, its 8 pixels as one 8-byte word of bytes:
// 0xFF where the pattern has ink (the high bit is the leftmost pixel), 0
// elsewhere, in the order the pixels stand in memory.
constexpr std::array<std::uint64_t, 256> MakeInkMasks() {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        std::uint64_t word = 0;
        for (int x = 0; x < CellSizePx; ++x) {
            if ((bits & (0x80 >> x)) == 0) continue;
            // The leftmost pixel must come first in memory on either kind of machine. For the
            // pattern 0x80 a little-endian machine needs the lowest byte set (0xFF), a big-endian
            // one the highest.
            const int byte = std::endian::native == std::endian::little ? x : CellSizePx - 1 - x;
            word |= std::uint64_t{0xFF} << (8 * byte);
        }
        table[static_cast<std::size_t>(bits)] = word;
    }
    return table;
}
constexpr std::array<std::uint64_t, 256> InkMasks = MakeInkMasks();

// The 8 rows of a glyph of the 8x8 font.
const std::uint8_t* GlyphRows(std::uint8_t code) { return &kFont8x8Data[static_cast<std::size_t>(code) * 8]; }

// For each code, the first code with the same glyph: what a cell showing it
// reads as (0 for the blank glyphs).
const std::array<std::uint8_t, 256>& FirstCodes() {
    static const std::array<std::uint8_t, 256> codes = [] {
        std::array<std::uint8_t, 256> table{};
        const auto& first = GlyphCodes();
        for (int code = 0; code < 256; ++code) {
            // The lookup can't miss: the map was built from a copy of the same font table that
            // GlyphRows reads.
            table[static_cast<std::size_t>(code)] =
                static_cast<std::uint8_t>(first.at(GlyphKey(GlyphRows(static_cast<std::uint8_t>(code)))));
        }
        return table;
    }();
    return codes;
}

// The field of a PrintFormatted picture: a run of '#', optionally a point and
// more '#' for decimals.
struct PictureField {
    std::size_t start = 0;
    std::size_t end = 0;  // one past the field
    int places = 0;
    // Set for a point even when no '#' follows it, as in "##."; PrintFormatted then prints that
    // point itself, since FieldText adds one only for decimals.
    bool point = false;
    int decimals = 0;
};

// The first field of a picture at or after `from`, if there is one.
std::optional<PictureField> FieldFrom(std::string_view picture, std::size_t from) {
    std::size_t i = picture.find('#', from);
    if (i == std::string_view::npos) return std::nullopt;
    PictureField field;
    field.start = i;
    while (i < picture.size() && picture[i] == '#') {
        ++field.places;
        ++i;
    }
    if (i < picture.size() && picture[i] == '.') {
        field.point = true;
        ++i;
        while (i < picture.size() && picture[i] == '#') {
            ++field.decimals;
            ++i;
        }
    }
    field.end = i;
    return field;
}

// The digits of a whole, finite, non-negative number. The status lines print
// their numbers on every pass of the turn loop, so the usual sizes skip printf.
std::string WholeDigits(double magnitude) {
    char buffer[64];
    // Below this bound a double holds whole numbers exactly and they fit 64 bits, so the cast
    // loses nothing.
    if (magnitude < 1e15) {
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(magnitude)).ptr;
        return std::string(buffer, end);
    }
    // The largest float has 39 digits, which leaves room in the buffer for the powers of ten that
    // FieldText multiplies in.
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return buffer;
}

// A value as a field shows it: rounded half away from zero to the field's
// decimals, a minus sign for a negative value, no leading zeros.
std::string FieldText(float value, int decimals) {
    // The value is scaled so that the wanted decimals become whole digits, and the point is put
    // back into the text afterwards: 1.25 with one decimal gives 12.5, then 13, then "1.3".
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(static_cast<double>(value) * scale);
    // The sign is taken after rounding, so -0.04 with one decimal shows as "0.0" and not "-0.0".
    const bool negative = rounded < 0;
    const double magnitude = std::fabs(rounded);
    std::string digits;
    if (!std::isfinite(magnitude)) {
        digits = "INF";
    } else {
        digits = WholeDigits(magnitude);
    }
    // Zeros are put in front until at least one digit stands before the point: 5 hundredths go
    // from "5" to "005" to "0.05".
    if (decimals > 0) {
        while (static_cast<int>(digits.size()) <= decimals) digits.insert(digits.begin(), '0');
        digits.insert(digits.end() - decimals, '.');
    }
    return (negative ? "-" : "") + digits;
}

// Moves rows 2-24 of a screen's rows (`rowSize` items a row) up a row and
// blanks row 24. Returns whether that changed anything.
template <class Rows, class Item>
bool ScrollWindow(Rows& rows, int rowSize, const Item& blank) {
    // Works on pixels, cell keys and text cells alike, since rowSize says how many items make up
    // one character row. `last` is where row 24 begins and `end` is one past it, so row 25 is out
    // of reach.
    const auto first = rows.begin();
    const auto second = first + rowSize;
    const auto last = first + static_cast<std::ptrdiff_t>(rowSize) * (WindowLastRow - 1);
    const auto end = last + rowSize;
    // Must be worked out before the copy overwrites the rows. Nothing changes only when each row
    // equals the one below it and row 24 is already blank.
    const bool same = std::equal(first, last, second) &&
                      std::all_of(last, end, [&](const Item& item) { return item == blank; });
    // The ranges overlap, which std::copy allows here because the destination begins before the
    // source.
    std::copy(second, end, first);
    std::fill(last, end, blank);
    return !same;
}

}  // namespace

const std::array<std::uint8_t, 256 * 8>& Font8x8() {
    static const std::array<std::uint8_t, 256 * 8> font = [] {
        static_assert(sizeof kFont8x8Data == 256 * 8);
        std::array<std::uint8_t, 256 * 8> bytes{};
        std::copy(std::begin(kFont8x8Data), std::end(kFont8x8Data), bytes.begin());
        return bytes;
    }();
    return font;
}

const std::array<std::uint8_t, 256 * 16>& Font8x16() {
    static const std::array<std::uint8_t, 256 * 16> font = [] {
        static_assert(sizeof kFont8x16Data == 256 * 16);
        std::array<std::uint8_t, 256 * 16> bytes{};
        std::copy(std::begin(kFont8x16Data), std::end(kFont8x16Data), bytes.begin());
        return bytes;
    }();
    return font;
}

const Palette& DefaultPalette() {
    static const Palette palette = [] {
        // Each entry is three bytes, red, green and blue; the check stops the build if the table
        // and PaletteSize drift apart.
        static_assert(sizeof kDefaultPaletteData / 3 == PaletteSize);
        Palette entries{};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i] = {kDefaultPaletteData[i][0], kDefaultPaletteData[i][1], kDefaultPaletteData[i][2]};
        }
        return entries;
    }();
    return palette;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinity, NaN and results beyond int
// give no value. The comparison is made in double because a float can't hold the largest int
// exactly.
std::optional<int> RoundHalfEvenNotWhole(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::nearbyint(static_cast<double>(value));  // the default mode: to even
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(rounded);
}

// Only the host's address is kept, so the host must outlive the console. The pixels start at 0,
// which is what lets all the cells be noted as blank.
Console::Console(Host& host)
    : host_(&host),
      picture_(static_cast<std::size_t>(PictureWidthPx * PictureHeightPx), 0),
      textCells_(static_cast<std::size_t>(ScreenRows * TextColumns)),
      palette_(DefaultPalette()) {
    NoteAllCellsBlank();
}

// --- Screen model and text output ---

void Console::SetScreenMode(ScreenMode mode) {
    // Setting the mode that is already on does nothing at all: the screen, the cursor and the
    // colour stay as they are.
    if (mode == mode_) return;
    // Settled while the old pixels still stand, so that no cell is left on the waiting list to be
    // painted over the cleared picture.
    PaintLaterCells();
    mode_ = mode;
    std::fill(picture_.begin(), picture_.end(), 0);
    NoteAllCellsBlank();
    std::fill(textCells_.begin(), textCells_.end(), TextCell{});
    if (mode == ScreenMode::PictureMode) palette_ = DefaultPalette();
    cursorRow_ = 1;
    cursorColumn_ = 1;
    textColour_ = mode == ScreenMode::PictureMode ? 15 : 7;
    Touch();
}

void Console::ClearScreen() {
    PaintLaterCells();
    // All zero: the first byte is, and each byte equals the one after it
    // (one comparison of the library's, much quicker than a loop of ours).
    const bool pictureBlank =
        picture_.empty() || (picture_.front() == 0 &&
                             std::memcmp(picture_.data(), picture_.data() + 1, picture_.size() - 1) == 0);
    const bool cellsBlank =
        std::all_of(textCells_.begin(), textCells_.end(), [](const TextCell& c) { return c == TextCell{}; });
    // Clearing a screen that is already blank is not a change, so a loop that does so on each pass
    // can still count as idle. The colour, mode and palette are kept, unlike in SetScreenMode.
    if (!pictureBlank || !cellsBlank) Touch();
    std::fill(picture_.begin(), picture_.end(), 0);
    NoteAllCellsBlank();
    std::fill(textCells_.begin(), textCells_.end(), TextCell{});
    cursorRow_ = 1;
    cursorColumn_ = 1;
}

void Console::SetCursorRounded(float row, float column) {
    int r = 0;
    int c = 0;
    // Both numbers are converted and checked before either is stored, so a refused call leaves the
    // cursor where it was.
    if (!WholeOf(row, r) || !WholeOf(column, c)) return;
    if (r < 1 || r > ScreenRows || c < 1 || c > Width()) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    cursorRow_ = r;
    cursorColumn_ = c;
}

void Console::SetTextColourRounded(float colour) {
    int c = 0;
    if (!WholeOf(colour, c)) return;
    if (c < 0 || c > HighestColour()) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    textColour_ = c;
}

void Console::ScrollingLineEnd() {
    // The waiting list holds cell positions. After the scroll the same position would mean another
    // row's cell, so the painting has to be done first.
    PaintLaterCells();
    // The text window (rows 1-24) scrolls up; row 25 stays as it is.
    bool changed = false;
    if (mode_ == ScreenMode::PictureMode) {
        changed = ScrollWindow(picture_, PictureWidthPx * CellSizePx, std::uint8_t{0});
        // The cell keys move along with the pixels, or each would describe the row above its own.
        // The result is not needed, as the pixels already tell whether the screen changed.
        ScrollWindow(cellKeys_, PictureColumns, ClearedCell);
    } else if (mode_ == ScreenMode::TextMode) {
        changed = ScrollWindow(textCells_, TextColumns, TextCell{});
    }
    if (changed) Touch();
    cursorRow_ = WindowLastRow;
    cursorColumn_ = 1;
}

void Console::PaintChar(std::uint8_t code) {
    // The line ends only when a further character comes. A text that just fills the last column
    // leaves the cursor one past the edge and doesn't scroll the screen yet.
    if (cursorColumn_ > Width()) LineEndStep();
    if (mode_ == ScreenMode::PictureMode) {
        PaintPictureCell(code, CellKey(code, textColour_));
    } else if (mode_ == ScreenMode::TextMode) {
        auto& cell = textCells_[static_cast<std::size_t>((cursorRow_ - 1) * TextColumns + cursorColumn_ - 1)];
        const TextCell value{code, static_cast<std::uint8_t>(textColour_)};
        if (!(cell == value)) {
            cell = value;
            Touch();
        }
    }
    ++cursorColumn_;
}

// In `key` the low byte is the code and the next byte the colour; the stored key adds in its third
// byte the code the cell reads as. Code 65 in colour 15 is stored as 0x410F41 when no lower code
// has the same glyph. Storing it also drops the unknown mark, because the whole cell is about to
// be redrawn.
void Console::RepaintCell(std::uint8_t code, std::uint32_t key) {
    // The cell's pixels become the glyph's in the colour: it reads as the first
    // code with that glyph, or as a blank for colour 0 and the blank glyphs.
    const auto colour = static_cast<std::uint8_t>(key >> 8);
    const int first = colour == 0 ? 0 : FirstCodes()[code];
    std::uint32_t& known = cellKeys_[CellAtCursor()];
    const std::uint32_t before = known;
    known = key | static_cast<std::uint32_t>(first == 0 ? 32 : first) << 16;
    const bool wasKnown = (before & UnknownCell) == 0;
    // A blank over a blank in another colour, say, leaves the pixels as they are.
    if (wasKnown && ShownPixels(before) == ShownPixels(known)) return;
    // While nobody watches the picture, only the cell's position is noted, and its newest key is
    // painted later, so many repaints of a cell cost one painting. The cell must have been known
    // before, because telling whether an unknown one changes takes a look at its real pixels.
    if (wasKnown && pictureUnwatched_) {
        const std::size_t cell = CellAtCursor();
        // The flag keeps a cell from being listed twice.
        if (!paintsLater_[cell]) {
            paintsLater_[cell] = true;
            paintLater_.push_back(static_cast<std::uint16_t>(cell));
        }
        Touch();
        return;
    }
    const std::uint8_t* glyph = GlyphRows(code);
    std::uint8_t* pixels = &picture_[static_cast<std::size_t>(
        ((cursorRow_ - 1) * PictureWidthPx + cursorColumn_ - 1) * CellSizePx)];
    // A row of 8 pixels is handled as one 8-byte word.
    std::uint64_t ink = 0;
    // The colour fills all 8 bytes, and a row's ink mask then keeps it where the glyph has ink and
    // leaves 0 elsewhere: colour 4 with the row pattern 0x81 gives 4, 0, 0, 0, 0, 0, 0, 4.
    std::memset(&ink, colour, sizeof ink);
    // For a known cell the keys have already shown that the pixels differ, so the rows are written
    // without comparing.
    if (wasKnown) {
#pragma GCC unroll 8
        for (int y = 0; y < CellSizePx; ++y) {
            const std::uint64_t row = InkMasks[glyph[y]] & ink;
            // memcpy writes the word whatever the alignment of the pixel address.
            std::memcpy(pixels + y * PictureWidthPx, &row, sizeof row);
        }
        Touch();
        return;
    }
    // A cell that lines or boxes have drawn on may come out as it was.
    bool changed = false;
    for (int y = 0; y < CellSizePx; ++y, pixels += PictureWidthPx) {
        const std::uint64_t row = InkMasks[glyph[y]] & ink;
        if (std::memcmp(pixels, &row, sizeof row) != 0) {
            std::memcpy(pixels, &row, sizeof row);
            changed = true;
        }
    }
    if (changed) Touch();
}

// Const because what the screen shows stays the same; only the pixels catch up with the keys. Each
// listed cell must still have a known key when this runs, which is why the drawing methods settle
// the list before SetPixel can mark a cell unknown.
void Console::PaintLaterCellsNow() const {
    for (const std::uint16_t cell : paintLater_) {
        paintsLater_[cell] = false;
        const std::uint32_t key = cellKeys_[cell];
        const std::uint8_t* glyph = GlyphRows(static_cast<std::uint8_t>(key & 0xFF));
        std::uint64_t ink = 0;
        std::memset(&ink, static_cast<std::uint8_t>(key >> 8), sizeof ink);
        // The cell number counts along the rows from 0, so cell PictureColumns + 2 is the third
        // cell of the second row, and its pixels start at x 16, y 8.
        std::uint8_t* pixels =
            &picture_[static_cast<std::size_t>((cell / PictureColumns * PictureWidthPx * CellSizePx) +
                                               (cell % PictureColumns) * CellSizePx)];
        for (int y = 0; y < CellSizePx; ++y) {
            const std::uint64_t row = InkMasks[glyph[y]] & ink;
            std::memcpy(pixels + y * PictureWidthPx, &row, sizeof row);
        }
    }
    paintLater_.clear();
}

void Console::PrintTextRest(std::string_view text) {
    if (mode_ != ScreenMode::PictureMode) {
        for (char ch : text) PaintChar(static_cast<std::uint8_t>(ch));
        return;
    }
    // PaintChar's steps, with the mode and the colour fixed for the whole text.
    const std::uint32_t colourKey = CellKey(0, textColour_);
    for (char ch : text) {
        if (cursorColumn_ > PictureColumns) LineEndStep();
        // The cast to an unsigned byte keeps a character above 127 from spreading its sign into
        // the colour bits of the key.
        PaintPictureCell(static_cast<std::uint8_t>(ch), colourKey | static_cast<std::uint8_t>(ch));
        ++cursorColumn_;
    }
}

// Prints the text before the first field, then for each value its field and the text up to the
// next field or the end. The picture "A## B#" with 5 and 12 gives "A 5 B%12". A picture without a
// field is refused before anything is printed.
void Console::PrintFormatted(std::string_view picture, std::initializer_list<float> values, LineEnd lineEnd) {
    const std::optional<PictureField> first = FieldFrom(picture, 0);
    if (!first) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    PrintText(picture.substr(0, first->start));
    std::optional<PictureField> field = first;
    for (float value : values) {
        if (!field) {
            // More values than fields: the picture starts again from its beginning.
            field = first;
            PrintText(picture.substr(0, first->start));
        }
        std::string text = FieldText(value, field->decimals);
        // The point takes a place of its own when decimals follow: "##.#" is 2 + 1 + 1 = 4 wide.
        const std::size_t width = static_cast<std::size_t>(field->places) +
                                  (field->decimals > 0 ? static_cast<std::size_t>(field->decimals) + 1 : 0);
        // A number too wide for its field is printed in full behind a '%', never cut; a shorter
        // one is filled with spaces on the left.
        if (text.size() > width) {
            text.insert(0, 1, '%');
        } else {
            text.insert(0, width - text.size(), ' ');
        }
        PrintText(text);
        if (field->point && field->decimals == 0) PrintText(".");
        const std::optional<PictureField> next = FieldFrom(picture, field->end);
        const std::size_t literalEnd = next ? next->start : picture.size();
        PrintText(picture.substr(field->end, literalEnd - field->end));
        // Left empty after the picture's last field, which is what makes the next value start the
        // picture again.
        field = next;
    }
    if (lineEnd == LineEnd::Yes) LineEndStep();
}

// Reads a cell back from what is on the screen. In picture mode any pixel that isn't 0 counts as
// ink, whatever its colour. Row and column count from 1 and are not checked here, and the pixels
// are read as they stand, so waiting cells must have been painted before.
int Console::MatchCellChar(int row, int column) const {
    if (mode_ == ScreenMode::PictureMode) {
        std::uint8_t rows[8];
        const int x0 = (column - 1) * CellSizePx;
        const int y0 = (row - 1) * CellSizePx;
        for (int y = 0; y < CellSizePx; ++y) {
            std::uint8_t bits = 0;
            for (int x = 0; x < CellSizePx; ++x) {
                if (picture_[static_cast<std::size_t>((y0 + y) * PictureWidthPx + x0 + x)] != 0) {
                    bits = static_cast<std::uint8_t>(bits | (0x80 >> x));
                }
            }
            rows[y] = bits;
        }
        const auto& codes = GlyphCodes();
        const auto found = codes.find(GlyphKey(rows));
        // A pattern that no glyph has, such as a cell with a line drawn across it, reads as a
        // space, and so does the blank glyph.
        if (found == codes.end() || found->second == 0) return 32;
        return found->second;
    }
    if (mode_ == ScreenMode::TextMode) {
        const int code = textCells_[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)].code;
        return code == 0 ? 32 : code;
    }
    return 32;
}

std::optional<int> Console::ReadCellCharRounded(float row, float column) {
    int r = 0;
    int c = 0;
    if (!WholeOf(row, r) || !WholeOf(column, c)) return std::nullopt;
    // The range is checked before the cell is looked up, since the lookup indexes the picture or
    // the cells directly.
    if (r < 1 || r > ScreenRows || c < 1 || c > PictureColumns) {
        trap_.Fail(IllegalFunctionCall);
        return std::nullopt;
    }
    return CellChar(r, c);
}

std::string Console::NumberText(float value) {
    const double v = value;
    // A number that isn't negative gets a space where the minus sign would stand: 5 gives " 5", -5
    // gives "-5" and 0.25 gives " 0.25".
    std::string text = v < 0 ? "-" : " ";
    char buffer[64];
    if (!std::isfinite(v)) {
        std::snprintf(buffer, sizeof buffer, "%s", "INF");
    } else if (v == std::floor(v)) {
        return text + WholeDigits(std::fabs(v));
    } else {
        // Fractions never reach this text in the game; keep what a float can tell.
        std::snprintf(buffer, sizeof buffer, "%.7g", std::fabs(v));
    }
    return text + buffer;
}

// --- Graphics primitives and palette ---

void Console::SetPixel(int x, int y, std::uint8_t colour) {
    // Pixels off the picture are dropped without an error, and the line and box methods rely on
    // this for their clipping.
    if (x < 0 || x >= PictureWidthPx || y < 0 || y >= PictureHeightPx) return;
    auto& pixel = picture_[static_cast<std::size_t>(y * PictureWidthPx + x)];
    if (pixel != colour) {
        pixel = colour;
        // The cell no longer shows just a glyph, so its key is given up. A pixel that already has
        // the colour leaves the key valid. Callers must have settled the waiting cells first,
        // because a cell without a key can't be painted later.
        cellKeys_[static_cast<std::size_t>((y / CellSizePx) * PictureColumns + x / CellSizePx)] = UnknownCell;
        Touch();
    }
}

// Shared by the line and box methods. All five numbers are made whole before the colour and the
// mode are checked; coordinates may lie anywhere, as the callers do the clipping.
std::optional<Console::Shape> Console::ShapeOf(float x1, float y1, float x2, float y2, float colour) {
    Shape shape;
    const float args[5] = {x1, y1, x2, y2, colour};
    for (int i = 0; i < 5; ++i) {
        auto whole = Whole(args[i]);
        if (!whole) return std::nullopt;
        shape.values[i] = *whole;
    }
    if (shape.values[4] < 0 || shape.values[4] > 255 || mode_ != ScreenMode::PictureMode) {
        trap_.Fail(IllegalFunctionCall);
        return std::nullopt;
    }
    return shape;
}

void Console::PlotPixel(float x, float y, float colour) {
    PaintLaterCells();
    auto px = Whole(x);
    if (!px) return;
    auto py = Whole(y);
    if (!py) return;
    auto c = Whole(colour);
    if (!c) return;
    if (*c < 0 || *c > 255 || mode_ != ScreenMode::PictureMode) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    SetPixel(*px, *py, static_cast<std::uint8_t>(*c));
}

void Console::DrawLine(float x1f, float y1f, float x2f, float y2f, float colour) {
    PaintLaterCells();
    const auto shape = ShapeOf(x1f, y1f, x2f, y2f, colour);
    if (!shape) return;
    const auto& v = shape->values;
    // 64 bits are needed because the difference of two ints, and four times that, can pass the
    // range of int.
    std::int64_t x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
    const auto c = static_cast<std::uint8_t>(v[4]);
    // The line is drawn from left to right, so x only grows and yStep alone carries the direction.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const std::int64_t dx = x2 - x1;
    const std::int64_t dy = std::llabs(y2 - y1);
    // A level line gets -1 here, but it is not used: with dy 0 the error stays at -dx and y never
    // moves.
    const std::int64_t yStep = y2 > y1 ? 1 : -1;
    const bool xMajor = dy < dx;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    // The line steps sideways once it is a quarter of a pixel off, not half. From (0,0) to (4,1)
    // the error starts at 4 - 4 = 0, so y moves at once and the pixels are (0,0), (1,1), (2,1),
    // (3,1), (4,1). Starting at 2 * minor - major with doubled steps would draw other pixels.
    std::int64_t error = 4 * minor - major;
    std::int64_t x = x1, y = y1;
    for (std::int64_t i = 0; i <= major; ++i) {
        // Checked in 64 bits before the cast to int. The parts off the screen are still walked
        // through, so the visible part keeps its pixels.
        if (x >= 0 && x < PictureWidthPx && y >= 0 && y < PictureHeightPx) {
            SetPixel(static_cast<int>(x), static_cast<int>(y), c);
        }
        if (xMajor) {
            ++x;
        } else {
            y += yStep;
        }
        if (error >= 0) {
            if (xMajor) {
                y += yStep;
            } else {
                ++x;
            }
            error += 4 * (minor - major);
        } else {
            error += 4 * minor;
        }
    }
}

void Console::DrawBox(float x1f, float y1f, float x2f, float y2f, float colour) {
    PaintLaterCells();
    const auto shape = ShapeOf(x1f, y1f, x2f, y2f, colour);
    if (!shape) return;
    const auto& v = shape->values;
    const int left = std::min(v[0], v[2]), right = std::max(v[0], v[2]);
    const int top = std::min(v[1], v[3]), bottom = std::max(v[1], v[3]);
    const auto c = static_cast<std::uint8_t>(v[4]);
    const int xFrom = std::max(left, 0), xTo = std::min(right, PictureWidthPx - 1);
    const int yFrom = std::max(top, 0), yTo = std::min(bottom, PictureHeightPx - 1);
    // Only the run of each edge is clipped, not the place where it stands. An edge off the screen
    // is passed on as it is and dropped by SetPixel; clamping `top` itself would draw a false edge
    // along the border.
    for (int x = xFrom; x <= xTo; ++x) {
        SetPixel(x, top, c);
        SetPixel(x, bottom, c);
    }
    for (int y = yFrom; y <= yTo; ++y) {
        SetPixel(left, y, c);
        SetPixel(right, y, c);
    }
}

void Console::FillBox(float x1f, float y1f, float x2f, float y2f, float colour) {
    PaintLaterCells();
    const auto shape = ShapeOf(x1f, y1f, x2f, y2f, colour);
    if (!shape) return;
    const auto& v = shape->values;
    // A filled box can be clipped on all sides, since no edge has to show. One wholly off the
    // screen ends with a start beyond its end, and the loops do nothing.
    const int xFrom = std::max(std::min(v[0], v[2]), 0);
    const int xTo = std::min(std::max(v[0], v[2]), PictureWidthPx - 1);
    const int yFrom = std::max(std::min(v[1], v[3]), 0);
    const int yTo = std::min(std::max(v[1], v[3]), PictureHeightPx - 1);
    const auto c = static_cast<std::uint8_t>(v[4]);
    for (int y = yFrom; y <= yTo; ++y) {
        for (int x = xFrom; x <= xTo; ++x) SetPixel(x, y, c);
    }
}

void Console::SetPaletteEntry(float index, float red, float green, float blue) {
    const float args[4] = {index, red, green, blue};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        auto w = Whole(args[i]);
        if (!w) return;
        v[i] = *w;
    }
    if (v[0] < 0 || v[0] > 255) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    // Each component has 6 bits, 0 to 63. All of them are checked before the entry is written, so
    // a refused call changes nothing.
    for (int i = 1; i < 4; ++i) {
        if (v[i] < 0 || v[i] > 63) {
            trap_.Fail(IllegalFunctionCall);
            return;
        }
    }
    const Rgb6 entry{static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2]),
                     static_cast<std::uint8_t>(v[3])};
    auto& slot = palette_[static_cast<std::size_t>(v[0])];
    if (!(slot == entry)) {
        slot = entry;
        Touch();
    }
}

void Console::RestoreDefaultPalette() {
    if (!(palette_ == DefaultPalette())) {
        palette_ = DefaultPalette();
        Touch();
    }
}

// --- Keyboard, clock, random numbers and tones ---

std::string Console::PollKey() {
    std::string key;
    if (keysWaiting_ > 0) {
        key = std::move(keyBuffer_[firstKey_]);
        firstKey_ = (firstKey_ + 1) % KeyBufferSize;
        --keysWaiting_;
        ++events_;
    }
    ++calls_;
    host_->AfterCall(*this, HostCall::KeyPoll, key.empty());
    return key;
}

float Console::ClockSeconds() {
    // Whole PC timer ticks since the start, then the hundredths the PC's time of
    // day shows for them: it moves in steps of 5 or 6 hundredths.
    const std::int64_t ticks = TicksAt(host_->NowNs());
    // A tick lasts 6553600 / TimerHz hundredths. The ticks are multiplied before the division, so
    // the rounding doesn't add up over the day, and the remainder turns the clock over at
    // midnight.
    const std::int64_t hundredths =
        (static_cast<std::int64_t>(host_->StartHundredths()) + (ticks * 6553600) / TimerHz) %
        HundredthsPerDay;
    const float seconds = static_cast<float>(static_cast<double>(hundredths) / 100.0);
    // Keeps the number of the first reading in the present run of equal ticks. If readings 0 to 4
    // find ticks 7, 7, 8, 8, 8, it ends as 2. OfferIdlePasses uses it to see whether the tick
    // changed within a pass.
    if (readings_ == 0 || ticks != lastReadingTick_) sameTickSinceReading_ = readings_;
    lastReadingTick_ = ticks;
    lastReadingCall_ = calls_;
    ++readings_;
    ++calls_;
    host_->AfterCall(*this, HostCall::ClockRead, false);
    return seconds;
}

// Only the upper half of the double's bits counts: its two 16-bit words are combined and put above
// the low byte, which stays from the old state. Seeding with 1.0 gives 0x3FF0 there. The same seed
// therefore repeats a sequence only if that low byte is the same too.
void Console::SeedRandom(double value) {
    const auto bits = BitsOf<std::uint64_t>(value);
    const auto word2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    const auto word3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    randomState_ = ((word2 ^ word3) << 8) | (randomState_ & 0xFF);
}

float Console::RandomUnit() {
    // The state has 24 bits, so the product needs 64. A float holds every 24-bit number exactly,
    // so the result is at least 0 and stays below 1; from state 0 the next number is 12820163 /
    // 16777216, about 0.764.
    randomState_ = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(randomState_) * 16598013u + 12820163u) & 0xFFFFFFu);
    return static_cast<float>(randomState_) / 16777216.0f;
}

std::int64_t Console::ToneCountsToNs(std::int64_t counts) const {
    // Multiplied in 128 bits and divided last, so the fraction is cut off only once.
    return static_cast<std::int64_t>((static_cast<__int128>(counts) * ToneCountTimerCounts * NsPerSecond) /
                                     TimerHz);
}

void Console::PlayTone(float frequencyHz, float lengthTicks) {
    if (!std::isfinite(lengthTicks) || lengthTicks < 0) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    auto wholeTicks = Whole(lengthTicks);
    if (!wholeTicks) return;
    if (*wholeTicks >= 65536) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    // Length 0 plays nothing and stops the tones. The end time is only ever moved back, to now, so
    // that the next tone doesn't wait for one that was cut off.
    if (lengthTicks == 0) {
        ++events_;
        const std::int64_t now = host_->NowNs();
        host_->StopTones(now);
        toneEndNs_ = std::min(toneEndNs_, now);
        return;
    }
    // The length is counted in 22 units a tick and capped at 65535, which lengths from 2979 ticks
    // on reach (2979 * 22 = 65538). A length that rounds to 0 units returns without a sound, a
    // wait or a look at the frequency.
    auto d = RoundHalfEven(lengthTicks * 22.0f);
    const std::int64_t lengthUnits = std::min<std::int64_t>(d.value_or(65535), 65535);
    if (lengthUnits == 0) return;

    // The next tone waits until the one before it is within one count of its end.
    const std::int64_t waitUntil = toneEndNs_ - ToneCountsToNs(1);
    ++events_;
    if (host_->NowNs() < waitUntil) host_->WaitUntil(*this, waitUntil, WaitEnd::AtTime);

    // Checked after the wait, so a call with a refused frequency has still waited for the tone
    // before it. Only 0 and 37 to 32767 are accepted.
    auto frequency = Whole(frequencyHz);
    if (!frequency) return;
    if (*frequency < 0 || (*frequency >= 1 && *frequency <= 36) || *frequency > 32767) {
        trap_.Fail(IllegalFunctionCall);
        return;
    }
    // Half as many counts again as units, cut to a whole number: one tick is 22 units and 33
    // counts.
    const std::int64_t counts = lengthUnits + lengthUnits / 2;
    const std::int64_t now = host_->NowNs();
    ToneEvent tone;
    // The wait ends one count early, so the tone is set to start at the end of the one before,
    // which joins them without a gap; if that end has passed, it starts now.
    tone.startNs = std::max(now, toneEndNs_);
    tone.lengthNs = ToneCountsToNs(counts);
    tone.frequencyHz = *frequency;
    toneEndNs_ = tone.startNs + tone.lengthNs;
    host_->QueueTone(tone);
}

void Console::WaitSecondsOrKey(float seconds) {
    const int n = RoundHalfEven(seconds).value_or(0);
    const std::int64_t start = host_->NowNs();
    // Stays at the far end of time when the seconds round to 0 or less or can't be rounded, so
    // then only a press ends the wait.
    std::int64_t deadline = std::numeric_limits<std::int64_t>::max();
    if (n > 0) {
        // 18 ticks a second, plus a fifth of a tick a second, rounded.
        const std::int64_t ticks = 18LL * n + (n + 2) / 5;
        deadline = start + static_cast<std::int64_t>(
                               (static_cast<__int128>(ticks) * ClockTickTimerCounts * NsPerSecond) / TimerHz);
    }
    ++events_;
    host_->WaitUntil(*this, deadline, WaitEnd::AtTimeOrPress);
}

void Console::CountingPause(int passes) {
    if (passes <= 0) return;
    ++events_;
    host_->WaitUntil(*this, host_->NowNs() + passes * CountingPassNs, WaitEnd::AtTime);
}

// --- Waiting loops ---

std::int64_t Console::TicksAt(std::int64_t ns) {
    // Times before the start count as 0, which also keeps a negative number out of the unsigned
    // arithmetic.
    const auto since = static_cast<unsigned __int128>(std::max<std::int64_t>(ns, 0));
    return static_cast<std::int64_t>((since * TimerHz) /
                                     (static_cast<unsigned __int128>(ClockTickTimerCounts) * NsPerSecond));
}

std::int64_t Console::TickStartNs(std::int64_t tick) {
    if (tick <= 0) return 0;
    const auto timerCounts = static_cast<unsigned __int128>(tick) * ClockTickTimerCounts * NsPerSecond;
    // Rounded up, so that TicksAt of the result is already `tick` and one nanosecond less is still
    // the tick before. Rounding down could wake a host just too early.
    return static_cast<std::int64_t>((timerCounts + TimerHz - 1) / TimerHz);
}

Console::PassMark Console::MarkPass() const {
    PassMark mark;
    mark.calls = calls_;
    mark.readings = readings_;
    // Neither counter ever goes down, so an equal sum means that both stood still. The press count
    // brings in presses that left nothing in the key queue.
    mark.events = events_ + pressCount_;
    mark.screenVersion = screenVersion_;
    mark.mode = mode_;
    mark.cursorRow = cursorRow_;
    mark.cursorColumn = cursorColumn_;
    mark.textColour = textColour_;
    mark.randomState = randomState_;
    mark.fileError = trap_.fileError;
    return mark;
}

namespace {

// The first tick after `tick` at which the clock reads more than `limit`
// seconds or turns over at midnight; `tick` + 1 when that is the next one.
std::int64_t FirstTickPast(std::int32_t startHundredths, std::int64_t tick, float limit) {
    const auto unwrappedAt = [&](std::int64_t t) { return startHundredths + (t * 6553600) / TimerHz; };
    const std::int64_t now = unwrappedAt(tick);
    // `now` runs on past midnight, while `shown` is what the clock reads; now - shown is the last
    // midnight on the unwrapped scale.
    const std::int64_t shown = now % HundredthsPerDay;
    // The fewest hundredths a reading shows that is more than the limit, as the game compares them.
    std::int64_t past = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(limit * 100.0)) - 1, 0);
    // The search starts just below the limit and makes the same float comparison as a reading, so
    // rounding can't put it one hundredth off. For a limit of 10 it starts at 999 and stops at
    // 1001. A limit that no reading passes ends at midnight.
    while (past < HundredthsPerDay && !(static_cast<float>(static_cast<double>(past) / 100.0) > limit))
        ++past;
    if (past <= shown) return tick + 1;
    // The clock also changes its answer at midnight, when it falls back to 0, so the earlier of
    // the two moments counts. The tick found by division is then moved down or up until it is
    // exactly the first one to reach the target.
    const std::int64_t target = std::min(now - shown + past, now - shown + HundredthsPerDay);
    // The first tick t with unwrappedAt(t) >= target.
    std::int64_t first = ((target - startHundredths) * TimerHz + 6553599) / 6553600;
    while (first > tick + 1 && unwrappedAt(first - 1) >= target) --first;
    while (unwrappedAt(first) < target) ++first;
    return std::max(first, tick + 1);
}

}  // namespace

// Compares the marks at both ends of a loop pass and, if the pass changed nothing, tells the host
// how long further passes would go the same way. Nothing is offered while a key waits, as the next
// pass could take it, or when the pass made no calls.
void Console::OfferIdlePasses(const PassMark& start, std::optional<float> clockLimit) {
    const PassMark end = MarkPass();
    if (keysWaiting_ > 0 || end.calls == start.calls ||
        end.calls - start.calls > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return;
    }
    // The file error is compared by its bits, so a NaN equals itself.
    const bool unchanged = end.events == start.events && end.screenVersion == start.screenVersion &&
                           end.mode == start.mode && end.cursorRow == start.cursorRow &&
                           end.cursorColumn == start.cursorColumn && end.textColour == start.textColour &&
                           end.randomState == start.randomState &&
                           BitsOf<std::uint32_t>(end.fileError) == BitsOf<std::uint32_t>(start.fileError);
    if (!unchanged) return;
    IdlePasses passes;
    passes.callsPerPass = static_cast<int>(end.calls - start.calls);
    // A pass that didn't read the clock doesn't depend on the time, so its results hold without an
    // end.
    passes.readingHoldsUntilNs = std::numeric_limits<std::int64_t>::max();
    if (end.readings != start.readings) {
        // Every reading of the pass must have found the same tick.
        if (sameTickSinceReading_ > start.readings) return;
        // The position within the pass, counted from 0: with 100 calls at the start and the
        // reading made as the third call, lastReadingCall_ is 102 and this is 2.
        passes.lastReadingCall = static_cast<int>(lastReadingCall_ - start.calls);
        passes.readingHoldsUntilNs = TickStartNs(lastReadingTick_ + 1);
    }
    passes.outcomeHoldsUntilNs = passes.readingHoldsUntilNs;
    // With a limit the loop cares only whether the clock has passed it, so the outcome can hold
    // over many ticks although the reading itself changes at the next one.
    if (clockLimit && end.readings != start.readings) {
        passes.outcomeHoldsUntilNs =
            TickStartNs(FirstTickPast(host_->StartHundredths(), lastReadingTick_, *clockLimit));
    }
    host_->SkipIdlePasses(*this, passes);
}

void IdleLoop::PassDone() {
    // The first call has no earlier mark to compare with, so it only sets one.
    if (passStart_) console_.OfferIdlePasses(*passStart_);
    // Marked after the offer: a host that moved its clock on changed nothing the mark holds.
    passStart_ = console_.MarkPass();
}

// For loops that use the clock only to see whether it reads more than clockLimit; a loop that uses
// the reading in another way must call PassDone, or too many passes may be skipped.
void IdleLoop::PassDoneUntil(float clockLimit) {
    if (passStart_) console_.OfferIdlePasses(*passStart_, clockLimit);
    passStart_ = console_.MarkPass();
}

// --- For hosts ---

void Console::TypeKey(std::string key) {
    // Counted before the tests, so a press still shows as one when the key is empty or the full
    // queue drops it.
    ++pressCount_;
    if (key.empty() || keysWaiting_ >= KeyBufferSize) return;
    // The slot after the newest key, going round the ring. A full queue refuses new keys and keeps
    // the old ones in order.
    keyBuffer_[(firstKey_ + keysWaiting_) % KeyBufferSize] = std::move(key);
    ++keysWaiting_;
}

void Console::NotePress() { ++pressCount_; }

void Console::Point(PointerEvent event) {
    // Kept on the screen's cells, so whoever polls the event gets a row and column that exist.
    event.row = std::clamp(event.row, 1, ScreenRows);
    event.column = std::clamp(event.column, 1, PictureColumns);
    // Only a press counts here, not other pointer actions, and it counts even if the full queue
    // then drops the event.
    if (event.action == PointerAction::Press) ++pressCount_;
    if (pointersWaiting_ >= PointerBufferSize) return;
    pointerBuffer_[(firstPointer_ + pointersWaiting_) % PointerBufferSize] = event;
    ++pointersWaiting_;
}

// Takes the oldest pointer event. Unlike PollKey, it doesn't count as a call or hand control to
// the host, so a loop that polls only the pointer never has passes to offer.
std::optional<PointerEvent> Console::PollPointer() {
    if (pointersWaiting_ == 0) return std::nullopt;
    const PointerEvent event = pointerBuffer_[firstPointer_];
    firstPointer_ = (firstPointer_ + 1) % PointerBufferSize;
    --pointersWaiting_;
    ++events_;
    return event;
}

}  // namespace console
