#pragma once
// The console: the one screen, keyboard, clock, random generator and speaker
// that the whole game uses, for the whole run. The screen is either the 320x200
// picture of palette indices with its 40x25 grid of 8x8 text cells, or the 80x25
// text screen. Every operation here is pure logic over the picture, the cells,
// the palette and the queues; time, input, display and sound come from the Host
// (host.h). Failing operations report to the ErrorTrap (error_trap.h).
//
// Numbers: the game keeps every number as a single-precision value; where one is
// used as a row, column, colour, pixel coordinate or frequency it is rounded to
// the nearest whole number, a half going to the even neighbour.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_trap.h"
#include "console/host.h"

namespace console {

enum class ScreenMode { TextMode, PictureMode, WideMode };
enum class LineEnd { No, Yes };

constexpr int PictureWidthPx = 320;
constexpr int PictureHeightPx = 200;
constexpr int CellSizePx = 8;
constexpr int ScreenRows = 25;
constexpr int PictureColumns = 40;
constexpr int TextColumns = 80;
constexpr int WindowLastRow = 24;  // rows 1-24 scroll; row 25 never does
constexpr int KeyBufferSize = 15;
constexpr int PointerBufferSize = 64;
constexpr int PaletteSize = 256;

// The PC's timers, from which the clock and the tones take their units.
constexpr std::int64_t TimerHz = 1193182;
constexpr std::int64_t ClockTickTimerCounts = 65536;  // one clock tick, about 1/18.2 s
constexpr std::int64_t ToneCountTimerCounts = 2048;   // one tone timer count, about 1.716 ms
constexpr std::int64_t HundredthsPerDay = 8640000;
// One pass of the endings' counting pauses.
constexpr std::int64_t CountingPassNs = 40000;

// What a pointer (a mouse, a touch, a terminal's mouse) did over a text cell
// of the 40x25 grid: its button or finger went down, moved while down, or came
// up. Hosts give cells, never pixels; the game needs nothing finer.
enum class PointerAction { Press, Drag, Release };
struct PointerEvent {
    PointerAction action = PointerAction::Press;
    int row = 1;     // 1 to 25
    int column = 1;  // 1 to 40
    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

struct Rgb6 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using Palette = std::array<Rgb6, PaletteSize>;

// One cell of the 80x25 text screen.
struct TextCell {
    std::uint8_t code = 32;
    std::uint8_t colour = 7;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// Whether a game number is whole and in the range of a 32-bit integer (rows,
// columns and colours mostly are), and which whole number it is.
inline bool IsWhole(float value, int& whole) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return false;
    whole = static_cast<int>(value);
    return static_cast<float>(whole) == value;
}

// Rounds a game number for use as a whole number: a half goes to the even
// neighbour. Values beyond the range of a 32-bit integer give nothing.
// RoundHalfEvenNotWhole is its way for the values that IsWhole turns down.
[[gnu::cold]] std::optional<int> RoundHalfEvenNotWhole(float value);
inline std::optional<int> RoundHalfEven(float value) {
    int whole = 0;
    if (IsWhole(value, whole)) return whole;
    return RoundHalfEvenNotWhole(value);
}

// The 8x8 (picture) and 8x16 (text screen) character sets, 256 glyphs each,
// one byte a pixel row, top row first, the high bit the leftmost pixel.
const std::array<std::uint8_t, 256 * 8>& Font8x8();
const std::array<std::uint8_t, 256 * 16>& Font8x16();
// The VGA's default palette.
const Palette& DefaultPalette();

class Console {
public:
    explicit Console(Host& host);
    // A copy is the same screen, keyboard, generator and speaker in the same
    // state, on the same host until AttachHost points it at another.
    Console(const Console&) = default;
    Console& operator=(const Console&) = default;
    Console(Console&&) = default;
    Console& operator=(Console&&) = default;

    // Time, input, display and sound come from `host` after this call.
    void AttachHost(Host& host) { host_ = &host; }

    // --- Screen model and text output ---
    void SetScreenMode(ScreenMode mode);
    void ClearScreen();
    void SetCursor(float row, float column) {
        int r = 0;
        int c = 0;
        // Whole numbers on the screen, as the game mostly gives, are taken at once.
        if (IsWhole(row, r) && IsWhole(column, c) && r >= 1 && r <= ScreenRows && c >= 1 && c <= Width()) {
            cursorRow_ = r;
            cursorColumn_ = c;
        } else {
            SetCursorRounded(row, column);
        }
    }
    // The cursor on a cell given as whole numbers. Row and column must lie on
    // the 40x25 grid, which every screen mode holds, or the column just past
    // it, where a print that filled the row to column 40 leaves the cursor.
    void SetCursorCell(int row, int column) {
        cursorRow_ = row;
        cursorColumn_ = column;
    }
    void SetTextColour(float colour) {
        int c = 0;
        if (IsWhole(colour, c) && c >= 0 && c <= HighestColour()) {
            textColour_ = c;
        } else {
            SetTextColourRounded(colour);
        }
    }
    void PrintText(std::string_view text) {
        // The turn loop prints the status lines on every pass, mostly just as
        // they stand: the cells on the cursor's row that already show the text
        // are passed over at once.
        if (mode_ == ScreenMode::PictureMode && cursorColumn_ <= PictureColumns) {
            const std::uint32_t colourKey = CellKey(0, textColour_);
            const std::uint32_t* keys = &cellKeys_[CellAtCursor()];
            const std::size_t limit =
                std::min(text.size(), static_cast<std::size_t>(PictureColumns - cursorColumn_ + 1));
            std::size_t same = 0;
            while (same < limit &&
                   (keys[same] & PaintedPart) == (colourKey | static_cast<std::uint8_t>(text[same]))) {
                ++same;
            }
            cursorColumn_ += static_cast<int>(same);
            if (same == text.size()) return;
            text.remove_prefix(same);
        }
        PrintTextRest(text);
    }
    // The same as SetCursorCell(row, column) and PrintText of the one
    // character `code`, for a cell on the 40x25 grid, in fewer steps.
    void PrintCharAt(int row, int column, std::uint8_t code) {
        cursorRow_ = row;
        cursorColumn_ = column;
        if (mode_ == ScreenMode::PictureMode) {
            PaintPictureCell(code, CellKey(code, textColour_));
            ++cursorColumn_;
            return;
        }
        const char text = static_cast<char>(code);
        PrintTextRest(std::string_view(&text, 1));
    }
    void PrintLine(std::string_view text) {
        PrintText(text);
        LineEndStep();
    }
    void PrintFormatted(std::string_view picture, std::initializer_list<float> values, LineEnd lineEnd);
    // Nothing when the cell lies outside the grid (a failure).
    std::optional<int> ReadCellChar(float row, float column) {
        int r = 0;
        int c = 0;
        if (IsWhole(row, r) && IsWhole(column, c) && r >= 1 && r <= ScreenRows && c >= 1 &&
            c <= PictureColumns) {
            return CellChar(r, c);
        }
        return ReadCellCharRounded(row, column);
    }
    static std::string NumberText(float value);

    // --- Graphics primitives and palette (picture mode only) ---
    void PlotPixel(float x, float y, float colour);
    void DrawLine(float x1, float y1, float x2, float y2, float colour);
    void DrawBox(float x1, float y1, float x2, float y2, float colour);
    void FillBox(float x1, float y1, float x2, float y2, float colour);
    void SetPaletteEntry(float index, float red, float green, float blue);
    void RestoreDefaultPalette();

    // --- Keyboard, clock, random numbers and tones ---
    // The oldest key as a text (one character, or code 0 and a scan code), or
    // the empty text; never waits.
    std::string PollKey();
    float ClockSeconds();
    void SeedRandom(double value);
    float RandomUnit();
    void PlayTone(float frequencyHz, float lengthTicks);
    void WaitSecondsOrKey(float seconds);
    // The endings' empty counting loops, as a short fixed delay.
    void CountingPause(int passes);

    // --- Waiting loops (IdleLoop) ---
    // What the console holds at the end of a pass, and how many host calls it
    // has made so far.
    struct PassMark {
        std::uint64_t calls = 0;
        std::uint64_t readings = 0;
        std::uint64_t events = 0;  // keys taken, presses, tones, stops and waits
        std::uint64_t screenVersion = 0;
        ScreenMode mode = ScreenMode::TextMode;
        int cursorRow = 0;
        int cursorColumn = 0;
        int textColour = 0;
        std::uint32_t randomState = 0;
        float fileError = 0;
    };
    PassMark MarkPass() const;
    // The pass since `start` has just ended (see IdleLoop): when it took no key,
    // read the clock within one tick and changed nothing here, the host may
    // move its clock on over the passes that would repeat it. With
    // `clockLimit`, passes whose readings go no higher than it also repeat it.
    void OfferIdlePasses(const PassMark& start, std::optional<float> clockLimit = std::nullopt);

    // The PC timer ticks counted at `ns` after the start, and the first moment
    // of tick `tick`.
    static std::int64_t TicksAt(std::int64_t ns);
    static std::int64_t TickStartNs(std::int64_t tick);

    // --- For hosts ---
    // A key typed: goes into the keyboard buffer unless it is full (then lost).
    void TypeKey(std::string key);
    // A press that gives no character (Shift, Ctrl, Alt alone).
    void NotePress();
    std::uint64_t PressCount() const { return pressCount_; }
    // A pointer event over the cell it names (clamped onto the 40x25 grid):
    // queued unless the queue is full (then lost). A Press counts as a press.
    void Point(PointerEvent event);
    // The oldest pointer event, taken; nothing when none waits. Never calls
    // the host: the game polls the keyboard for that.
    std::optional<PointerEvent> PollPointer();
    std::size_t PointerEventsWaiting() const { return pointersWaiting_; }

    ScreenMode Mode() const { return mode_; }
    // The 320x200 picture, row by row: palette indices.
    const std::vector<std::uint8_t>& Picture() const {
        PaintLaterCells();
        return picture_;
    }
    // A console whose picture nobody looks at (the level checker's plays)
    // may paint the pixels of the cells printed over only once something
    // draws on the picture or reads it: until then the cells alone tell what
    // the screen shows, and they read the same either way.
    void SetPictureUnwatched(bool unwatched) {
        PaintLaterCells();
        pictureUnwatched_ = unwatched;
    }
    const Palette& CurrentPalette() const { return palette_; }
    // The 80x25 text screen, row by row.
    const std::vector<TextCell>& TextCells() const { return textCells_; }
    // Goes up whenever what the screen shows changes (picture, palette, cells, mode).
    std::uint64_t ScreenVersion() const { return screenVersion_; }
    int CursorRow() const { return cursorRow_; }
    int CursorColumn() const { return cursorColumn_; }
    int TextColour() const { return textColour_; }
    std::size_t KeysWaiting() const { return keysWaiting_; }
    // The character a cell shows, by the same glyph matching as ReadCellChar
    // (picture mode) or the stored code (text screen); 32 for a blank. Row and
    // column must lie on the screen. A cell last painted with a character (or
    // cleared) is answered from what was painted there, which is what its
    // pixels match; only a cell whose pixels a line, box or pixel has changed
    // since is matched against the glyphs.
    int CellChar(int row, int column) const {
        if (mode_ == ScreenMode::PictureMode) {
            const std::uint32_t key =
                cellKeys_[static_cast<std::size_t>((row - 1) * PictureColumns + column - 1)];
            if ((key & UnknownCell) == 0) return static_cast<int>(key >> 16);
        }
        return MatchCellChar(row, column);
    }
    // What each cell of `rowCount` rows of the picture from `firstRow` on
    // holds, row by row, one number a cell (rows 1-25, picture mode only): two
    // cells with the same number show the same and take every print the same
    // way. The numbers mean nothing else.
    std::span<const std::uint32_t> RowCellKeys(int firstRow, int rowCount) const {
        return std::span<const std::uint32_t>(
            &cellKeys_[static_cast<std::size_t>((firstRow - 1) * PictureColumns)],
            static_cast<std::size_t>(rowCount * PictureColumns));
    }
    // The random generator's state (24 bits).
    std::uint32_t RandomState() const { return randomState_; }
    // Puts the generator in `state` (24 bits; higher bits are dropped).
    void SetRandomState(std::uint32_t state) { randomState_ = state & 0xFFFFFFu; }

    ErrorTrap& Trap() { return trap_; }
    // The game's files, from the host this console is attached to: the one
    // way the game reaches its host other than through the console's calls.
    GameFiles& Files() { return host_->Files(); }

private:
    int Width() const { return mode_ == ScreenMode::PictureMode ? PictureColumns : TextColumns; }
    int HighestColour() const {
        return mode_ == ScreenMode::PictureMode ? 255 : (mode_ == ScreenMode::TextMode ? 31 : 15);
    }
    // SetCursor, SetTextColour and ReadCellChar for any numbers: rounded, and
    // failing when out of range.
    void SetCursorRounded(float row, float column);
    void SetTextColourRounded(float colour);
    std::optional<int> ReadCellCharRounded(float row, float column);
    // CellChar by the pixels (picture) or the stored code (text screen).
    int MatchCellChar(int row, int column) const;
    std::optional<int> Whole(float value) {
        auto whole = RoundHalfEven(value);
        if (!whole) trap_.Fail(Overflow);
        return whole;
    }
    // Whole into `whole`; false when the value is out of range (a failure).
    bool WholeOf(float value, int& whole) {
        if (IsWhole(value, whole)) return true;
        const auto rounded = Whole(value);
        if (rounded) whole = *rounded;
        return rounded.has_value();
    }
    void LineEndStep() {
        if (cursorRow_ >= WindowLastRow) {
            ScrollingLineEnd();
        } else {
            ++cursorRow_;
            cursorColumn_ = 1;
        }
    }
    // A line end on the last row of the text window: the window scrolls up.
    void ScrollingLineEnd();
    // PrintText's way for what it does not pass over.
    void PrintTextRest(std::string_view text);
    void PaintChar(std::uint8_t code);
    // A character painted in a colour, as the painted part of a cell's key (below).
    static std::uint32_t CellKey(std::uint8_t code, int colour) {
        return code | static_cast<std::uint32_t>(colour & 0xFF) << 8;
    }
    std::size_t CellAtCursor() const {
        return static_cast<std::size_t>((cursorRow_ - 1) * PictureColumns + cursorColumn_ - 1);
    }
    // Paints the cell at the cursor in the picture with the character of `key`,
    // unless the cell is known to show just that: the turn loop repaints the
    // status lines on every pass, mostly with what they already show.
    void PaintPictureCell(std::uint8_t code, std::uint32_t key) {
        if ((cellKeys_[CellAtCursor()] & PaintedPart) != key) RepaintCell(code, key);
    }
    void RepaintCell(std::uint8_t code, std::uint32_t key);
    // Paints the cells left for later (SetPictureUnwatched) as their keys say.
    void PaintLaterCells() const {
        if (!paintLater_.empty()) PaintLaterCellsNow();
    }
    void PaintLaterCellsNow() const;
    // What the pixels of a cell of a known key are: 0 for colour 0 only, or
    // the glyph it reads as in its colour.
    static std::uint32_t ShownPixels(std::uint32_t key) {
        const std::uint32_t reading = (key >> 16) & 0xFF;
        return reading == 32 ? 0 : (reading | (key & 0xFF00u));
    }
    void SetPixel(int x, int y, std::uint8_t colour);
    void NoteAllCellsBlank() { cellKeys_.fill(ClearedCell); }
    // The corners and colour of a line or box made whole: x1, y1, x2, y2, colour.
    // Nothing when one is out of range (the failure is reported).
    struct Shape {
        int values[5] = {};
    };
    std::optional<Shape> ShapeOf(float x1, float y1, float x2, float y2, float colour);
    void Touch() { ++screenVersion_; }
    std::int64_t ToneCountsToNs(std::int64_t counts) const;

    Host* host_;
    ErrorTrap trap_;
    ScreenMode mode_ = ScreenMode::TextMode;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int textColour_ = 7;
    // Mutable: the cells left for later are painted when the picture is read.
    mutable std::vector<std::uint8_t> picture_;
    bool pictureUnwatched_ = false;
    mutable std::vector<std::uint16_t> paintLater_;  // cells whose pixels lag behind their keys
    mutable std::array<bool, static_cast<std::size_t>(ScreenRows* PictureColumns)> paintsLater_{};
    // What each cell of the picture shows, row by row, as a key: the code of
    // the character last painted there, its colour (times 256) and what the
    // cell reads as (times 65536: 32 for colour 0 and the blank glyphs,
    // otherwise the first code of the same glyph). Cells that agree in the
    // painted part (PaintedPart) have equal pixels. ClearedCell for a cell
    // cleared to colour 0 (code 0 in colour 0); UnknownCell once a line, box or
    // pixel has changed one of its pixels since it was painted or cleared.
    static constexpr std::uint32_t ClearedCell = 32u << 16;
    static constexpr std::uint32_t UnknownCell = 1u << 24;
    static constexpr std::uint32_t PaintedPart = UnknownCell | 0xFFFFu;
    std::array<std::uint32_t, static_cast<std::size_t>(ScreenRows* PictureColumns)> cellKeys_{};
    std::vector<TextCell> textCells_;
    Palette palette_;
    std::uint64_t screenVersion_ = 1;
    // The keyboard buffer: keysWaiting_ keys from firstKey_ on, round the end.
    std::array<std::string, KeyBufferSize> keyBuffer_;
    std::size_t firstKey_ = 0;
    std::size_t keysWaiting_ = 0;
    std::uint64_t pressCount_ = 0;
    // The pointer's events: pointersWaiting_ from firstPointer_ on, round the end.
    std::array<PointerEvent, PointerBufferSize> pointerBuffer_{};
    std::size_t firstPointer_ = 0;
    std::size_t pointersWaiting_ = 0;
    std::uint32_t randomState_ = 327680;
    std::int64_t toneEndNs_ = 0;  // when the last queued tone ends
    // Counts of the host calls, for the waiting loops.
    std::uint64_t calls_ = 0;
    std::uint64_t readings_ = 0;
    std::uint64_t events_ = 0;
    std::uint64_t lastReadingCall_ = 0;  // the call that read the clock last
    std::int64_t lastReadingTick_ = 0;
    // The first of the readings since which the clock has read the same tick.
    std::uint64_t sameTickSinceReading_ = 0;
};

// A waiting loop of the game: one that polls the keyboard, and perhaps reads
// the clock, until something happens. The loop calls PassDone at the same
// place of every pass. By using it the loop promises that a pass which takes
// no key, reads the clock only within one tick and changes nothing the console
// holds (screen, cursor, colour, generator, failure code, speaker) leaves the
// loop's own values so that the passes after it, reading the same clock value
// and finding no key, all do the same thing again. The host may then move its
// clock on over those passes instead of letting them run.
class IdleLoop {
public:
    explicit IdleLoop(Console& console) : console_(console) {}
    void PassDone();
    // As PassDone, for a loop that also promises that the passes after this
    // one do the same again whatever the clock reads, as long as it reads no
    // more than `clockLimit` seconds and does not turn over at midnight (the
    // loop may keep its readings, but they decide nothing before then).
    void PassDoneUntil(float clockLimit);

private:
    Console& console_;
    std::optional<Console::PassMark> passStart_;
};

}  // namespace console
