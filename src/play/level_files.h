#pragma once
// The level index and the level files: plain text fields separated by commas
// or CR LF line ends, read by one field reader that both files share. The
// reader knows nothing of levels; besides each field's text or number it tells
// where in the file the field lay and what happened to it on the way (cut by a
// comma, blanks dropped, a lone line feed met, ...), for anyone who checks
// level files for their makers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/game_files.h"
#include "play/game.h"

namespace play {

// Chosen (quirks: long fields cut): the longest field kept; the rest of a
// longer field is skipped.
constexpr std::size_t MaxFieldLength = 32767;
// The most levels an index can name; a larger count reads this many names.
constexpr int MaxLevelCount = 32767;

// A place in a file. Lines are counted at every line feed and columns in bytes
// from 1, as a text editor shows them, whatever the game makes of the bytes.
struct FilePosition {
    std::uint64_t offset = 0;  // bytes from the start of the file
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    friend bool operator==(const FilePosition&, const FilePosition&) = default;
};

// What ended a field; everything up to and including it was consumed with it.
enum class FieldEnd {
    Comma,
    LineEnd,  // a carriage return, with the line feed right after it
    Blank,    // a number followed by blanks, then straight by the next field
    FileEnd,
};

// Where a field lay and what happened to it on reading.
struct FieldInfo {
    FilePosition begin;       // its first character, after the blanks skipped before it
    FilePosition contentEnd;  // just after its last character (a quoted text's closing quote)
    FilePosition end;         // just after everything consumed with it
    FieldEnd endedBy = FieldEnd::FileEnd;
    std::uint64_t blanksBefore = 0;      // blanks skipped before the field
    bool quoted = false;                 // a text written in double quotes
    bool quoteUnclosed = false;          // the file ended inside the quotes
    bool textAfterQuote = false;         // characters between closing quote and comma or line end, skipped
    bool leadingBlanksDropped = false;   // blanks or tabs removed from the front of the text
    bool trailingBlanksDropped = false;  // blanks removed from its end
    bool loneLineFeed = false;           // a line feed without carriage return met, and dropped
    bool nulDropped = false;             // NUL characters dropped
    bool cut = false;                    // longer than MaxFieldLength: the rest was skipped
};

struct TextField {
    std::string text;
    FieldInfo info;
};

// How well a number field read as a number.
enum class NumberForm {
    Number,        // the whole field is a number
    TrailingText,  // a number followed by other characters, which are ignored
    NotANumber,    // no number at its start: it gives 0
    Empty,         // nothing at all (an empty line, two commas): it gives 0
    OutOfRange,    // too large for single precision
};

struct NumberField {
    float value = 0;
    NumberForm form = NumberForm::Empty;
    bool negative = false;  // the sign written, also for a number out of range
    std::string text;       // the field's characters as read
    FieldInfo info;
};

// Reads the fields of one open file, one after the other, never holding more
// than one field of at most MaxFieldLength characters, however large or
// damaged the file.
//
// - Blanks are skipped before every field.
// - A carriage return ends a field; the line feed after it goes with it. A line
//   feed alone ends nothing and is dropped, so a file with line feeds only runs
//   its lines together.
// - A text that begins with a double quote runs to the next double quote;
//   anything inside belongs to it. Behind the closing quote everything up to
//   and including the next comma or line end is skipped.
// - Any other text runs to the next comma or line end; NULs are dropped,
//   blanks and tabs in front and blanks at the end removed.
// - A number ends at a comma, a blank or a line end; the blanks behind it and
//   then one comma or line end go with it. It reads as much of a decimal number
//   as stands at its start; a field that does not begin with one gives 0.
// - The last field of a file needs no line end.
// - A read that fails ends the fields there; the one it cut short is dropped.
class FieldReader {
public:
    explicit FieldReader(console::FileInput& in);

    // Nothing when the file has ended before the field, or a read failed
    // before its end.
    std::optional<TextField> ReadTextField();
    std::optional<NumberField> ReadNumberField();
    std::optional<std::string> ReadText();
    std::optional<float> ReadNumber();

    // Whether no field is left: only blanks, or nothing, remain.
    bool AtEnd();
    // Whether reading stopped on a failing read rather than at the file's end.
    bool ReadFailed() const { return in_.Failed(); }
    // Where the next character would be read.
    const FilePosition& Position() const { return position_; }

private:
    std::optional<TextField> ReadTextFieldUpToFailure();
    std::optional<NumberField> ReadNumberFieldUpToFailure();
    int Peek();
    void Advance();
    // Skips blanks before a field, counting them; false at the file's end.
    bool StartField(FieldInfo& info);
    void TakeLineEnd(FieldInfo& info);
    void FinishAfterQuote(FieldInfo& info);

    console::FileInput& in_;
    FilePosition position_;
    std::uint64_t pendingBlanks_ = 0;
};

// Reads the count and the names from the already opened level index file, and
// closes it.
void ReadLevelIndex(Game& game, console::FileInput& in);
// Reads level `levelNumber` (1-based) of the level index into the game state;
// a missing or short file keeps the fields of the last level read.
void ReadLevelFile(Game& game, float levelNumber);

}  // namespace play
