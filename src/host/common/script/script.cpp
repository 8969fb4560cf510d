/*
 * Parses text scripts into a packed list of timed commands, and translates between script key
 * names, typed characters and the console's key strings. ParseScript and LoadScript both feed a
 * LineParser line by line; it keeps a running time that wait lines advance, stamps that time on
 * each command, ignores lines after the first failure, and appends an end command in Finish.
 * ScriptCommands keeps fixed-size records in one block and their variable data in another, so
 * push_back and the readers must agree on the byte layout of each action.
 */
#include "host/common/script/script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "console/keys.h"
#include "host/common/program/command_line.h"
#include "host/common/program/key_names.h"
#include "host/common/screen/screen_capture.h"
#include "host/common/system/posix_game_files.h"

namespace host::common::inline script {

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr std::int32_t HundredthsPerDay = 8640000;

// Changes ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// pass through unchanged.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return upper;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The code page 437 code of a Unicode character the keyboard can type: the
// printable ASCII characters and the upper half of the code page (255, the
// non-breaking space, as Alt+255 types it).
std::optional<int> TypedCode(char32_t character) {
    if (character >= 32 && character <= 126) return static_cast<int>(character);
    if (character == 0xA0) return 255;
    // Built once, on the first call that gets this far, from Cp437ToUtf8's own output, so typing
    // and display use the same table.
    static const std::map<char32_t, int> upperHalf = [] {
        std::map<char32_t, int> map;
        for (int code = 128; code <= 254; ++code) {
            const std::string utf8 = Cp437ToUtf8(static_cast<unsigned char>(code));
            // Every entry of the upper half is one character of two or three bytes.
            char32_t value = 0;
            if (utf8.size() == 2) {
                // The bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 0xE9, the character é.
                value = static_cast<char32_t>(((utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F));
            } else if (utf8.size() == 3) {
                value = static_cast<char32_t>(((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) |
                                              (utf8[2] & 0x3F));
            }
            map.emplace(value, code);
        }
        return map;
    }();
    const auto found = upperHalf.find(character);
    if (found == upperHalf.end()) return std::nullopt;
    return found->second;
}

// Splits UTF-8 into characters; nothing when it is not valid UTF-8.
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> characters;
    characters.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Checked before the continuation bytes are read, so a character cut off at the end of the
        // text is refused instead of read past.
        if (i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by length, this refuses a character written in more bytes than it needs: 0xC0
        // 0x80 decodes to 0, below the 0x80 that two bytes must reach.
        static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < Smallest[length] || value > 0x10FFFF) return std::nullopt;
        characters.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return characters;
}

// "S", "S." or "S.fff" seconds (also ".fff") as nanoseconds, at most MaxWaitNs.
std::optional<std::int64_t> ParseSeconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Refuses an empty text and a lone point, while "5." and ".5" each have one part and go on.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    std::int64_t seconds = 0;
    for (char ch : whole) {
        if (ch < '0' || ch > '9') return std::nullopt;
        seconds = seconds * 10 + (ch - '0');
        // Tested after each digit, so a long row of digits is refused before the sum can overflow.
        if (seconds > MaxWaitNs / NsPerSecond) return std::nullopt;
    }
    std::int64_t ns = 0;
    std::int64_t placeNs = NsPerSecond / 10;
    for (char ch : fraction) {
        if (ch < '0' || ch > '9') return std::nullopt;
        // For ".25" this adds 2 * 100000000 and 5 * 10000000, making 250000000 ns. After nine
        // digits placeNs has been divided down to 0.
        ns += (ch - '0') * placeNs;  // digits beyond the nanosecond count for nothing
        placeNs /= 10;
    }
    const std::int64_t total = seconds * NsPerSecond + ns;
    // The test on whole seconds lets the largest allowed second pass with any fraction, so the
    // limit plus half a second is caught only here.
    if (total > MaxWaitNs) return std::nullopt;
    return total;
}

bool EndsWithPng(std::string_view path) {
    // The length must exceed 4, so a bare ".png" with no name before it is refused.
    return path.size() > 4 && Upper(path.substr(path.size() - 4)) == ".PNG";
}

}  // namespace

std::optional<std::string> KeyTextForName(std::string_view name) {
    // A single character is settled here and keeps its case, so "a" and "A" are different keys;
    // only longer names are compared in upper case. The result is one code page 437 byte, not
    // UTF-8.
    const auto characters = DecodeUtf8(name);
    if (characters && characters->size() == 1) {
        const auto code = TypedCode(characters->front());
        if (!code) return std::nullopt;
        return std::string(1, static_cast<char>(*code));
    }
    const std::string upper = Upper(name);
    // A press without a character.
    if (upper == "SHIFT") return std::string();
    for (const KeyName& named : KeyNames) {
        if (upper == named.name) return std::string(named.key);
    }
    return std::nullopt;
}

std::optional<std::string> ScriptNameForKey(std::string_view key) {
    if (key.empty()) return std::string("SHIFT");
    if (key.size() == 1) {
        const auto code = static_cast<unsigned char>(key.front());
        // Code 32 is left to the name table: a bare blank after "key" would be trimmed away when
        // the script is read back.
        if (code > 32 && code < 127) return std::string(key);
        if (code >= 128 && code <= 254) return Cp437ToUtf8(code);
        // Cp437ToUtf8 shows 255 as an ordinary space, which would read back as 32; TypedCode turns
        // this character into 255 again.
        if (code == 255) return std::string("\xC2\xA0");  // the non-breaking space
    }
    for (const KeyName& named : KeyNames) {
        if (named.key == key) return std::string(named.name);
    }
    return std::nullopt;
}

std::string ScriptSeconds(std::int64_t ns) {
    std::string text = std::to_string(ns / NsPerSecond);
    std::int64_t fraction = ns % NsPerSecond;
    if (fraction == 0) return text;
    std::string digits = std::to_string(fraction);
    // to_string drops leading zeros, which have to come back before the trailing ones go:
    // 1050000000 ns leaves the fraction 50000000, padded to "050000000", trimmed to "05", giving
    // "1.05". The fraction is not 0 here, so the trimming stops at a digit.
    digits.insert(0, 9 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    return text + '.' + digits;
}

std::string ClockTimeText(std::int32_t hundredths) {
    // Times wrap at midnight: 8640000 shows as 00:00:00.00. Within the day, 4530012 splits into 12
    // hours, 35 minutes, 0 seconds and 12 hundredths, shown as 12:35:00.12.
    const int within = static_cast<int>(hundredths % HundredthsPerDay);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", within / 360000, within / 6000 % 60,
                  within / 100 % 60, within % 100);
    return text;
}

std::optional<std::vector<std::string>> KeysForText(std::string_view text) {
    const auto characters = DecodeUtf8(text);
    if (!characters) return std::nullopt;
    std::vector<std::string> keys;
    keys.reserve(characters->size());
    for (char32_t character : *characters) {
        // TypedCode knows nothing below 32, so the tab is passed on by hand. Any other character
        // it does not know refuses the whole text, and no partial list is returned.
        if (character == '\t') {
            keys.emplace_back("\t");
            continue;
        }
        const auto code = TypedCode(character);
        if (!code) return std::nullopt;
        keys.emplace_back(1, static_cast<char>(*code));
    }
    return keys;
}

// --- The packed commands ---

namespace {

// Stores a count in groups of 7 bits, lowest first, with the top bit set on each byte but the
// last: 300 becomes 0xAC 0x02, and a count below 128 takes one byte.
template <class Data>
void PutCount(Data& data, std::size_t value) {
    while (value >= 0x80) {
        data.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    data.push_back(static_cast<std::uint8_t>(value));
}

// Undoes PutCount and leaves `at` just past the count. It does not test for the end of the data,
// so `at` must stand where PutCount began writing.
template <class Data>
std::size_t TakeCount(const Data& data, std::size_t& at) {
    std::size_t value = 0;
    int shift = 0;
    for (;;) {
        const std::uint8_t byte = data[at++];
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
        shift += 7;
    }
}

// The length goes in front instead of an end mark, so an empty key, which is what SHIFT gives, is
// stored like the others.
template <class Data>
void PutText(Data& data, std::string_view text) {
    PutCount(data, text.size());
    data.Append(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

template <class Data>
std::string TakeText(const Data& data, std::size_t& at) {
    const std::size_t length = TakeCount(data, at);
    std::string text(reinterpret_cast<const char*>(data.data() + at), length);
    at += length;
    return text;
}

constexpr int ActionBits = 3;

}  // namespace

template <class Item>
void ScriptCommands::Block<Item>::Resize(std::size_t capacity) {
    // Changes the capacity alone. Zero is handled apart, since what realloc does with a size of 0
    // differs between systems.
    if (capacity == capacity_) return;
    if (capacity == 0) {
        std::free(items_);
        items_ = nullptr;
        capacity_ = 0;
        return;
    }
    // realloc moves the items as raw bytes, so Item must be a type that can be copied that way. On
    // failure the old block stays valid, and the members are still unchanged when the exception is
    // thrown.
    void* grown = std::realloc(items_, capacity * sizeof(Item));
    if (grown == nullptr) throw std::bad_alloc();
    items_ = static_cast<Item*>(grown);
    capacity_ = capacity;
}

// Resize is defined in this source file, so the two item types in use are instantiated here for
// the other sources to link against.
template class ScriptCommands::Block<ScriptCommands::Packed>;
template class ScriptCommands::Block<std::uint8_t>;

// Builds a fresh command with its own strings on each call. ActionAt and KeysAt answer narrower
// questions without those copies.
ScriptCommand ScriptCommands::operator[](std::size_t index) const {
    const Packed& packed = packed_[index];
    ScriptCommand command;
    command.atNs = packed.atNs;
    command.action = static_cast<ScriptAction>(packed.lineAction & ((1u << ActionBits) - 1));
    command.line = static_cast<int>(packed.lineAction >> ActionBits);
    std::size_t at = packed.dataAt;
    // Every command is named here and in push_back, so that a new one must
    // say what it keeps beside its time and line.
    switch (command.action) {
        case ScriptAction::Keys: {
            const std::size_t count = TakeCount(data_, at);
            command.keys.reserve(count);
            for (std::size_t i = 0; i < count; ++i) command.keys.push_back(TakeText(data_, at));
            break;
        }
        case ScriptAction::Shot:
        case ScriptAction::Cells:
            command.path = TakeText(data_, at);
            break;
        case ScriptAction::Pointer:
            // Three single bytes in the order push_back writes them: action, row, column.
            command.pointer.action = static_cast<console::PointerAction>(data_[at]);
            command.pointer.row = data_[at + 1];
            command.pointer.column = data_[at + 2];
            break;
        case ScriptAction::Quit:
        case ScriptAction::End:
            break;
    }
    return command;
}

ScriptAction ScriptCommands::ActionAt(std::size_t index) const {
    return static_cast<ScriptAction>(packed_[index].lineAction & ((1u << ActionBits) - 1));
}

// Meant for a Keys command only, since other actions have no key count at this place. The reader
// points into data_, so adding commands or shrinking the list can leave it dangling.
ScriptCommands::KeyReader ScriptCommands::KeysAt(std::size_t index) const {
    std::size_t at = packed_[index].dataAt;
    const std::size_t count = TakeCount(data_, at);
    return KeyReader(data_.data() + at, count);
}

// Hands out a view into the packed bytes instead of a copy; it is good only as long as the data
// block stays where it is.
bool ScriptCommands::KeyReader::Next(std::string_view& key) {
    if (left_ == 0) return false;
    --left_;
    // A key's length, in 7-bit groups lowest first as TakeCount reads them.
    std::size_t length = 0;
    int shift = 0;
    for (;;) {
        const std::uint8_t byte = *at_++;
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
        shift += 7;
    }
    key = std::string_view(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return true;
}

void ScriptCommands::push_back(const ScriptCommand& command) {
    Packed packed;
    packed.atNs = command.atNs;
    // Taken before anything is appended, so it marks where this command's data begins. Quit and
    // End append nothing, and their offset is not read.
    packed.dataAt = static_cast<std::uint32_t>(data_.size());
    packed.lineAction =
        (static_cast<std::uint32_t>(command.line) << ActionBits) | static_cast<std::uint32_t>(command.action);
    switch (command.action) {
        case ScriptAction::Keys:
            PutCount(data_, command.keys.size());
            for (const std::string& key : command.keys) PutText(data_, key);
            break;
        case ScriptAction::Shot:
        case ScriptAction::Cells:
            PutText(data_, command.path);
            break;
        case ScriptAction::Pointer:
            data_.push_back(static_cast<std::uint8_t>(command.pointer.action));
            // Row and column fit in a byte because LineParser admits only cells of the 25 by 40
            // grid.
            data_.push_back(static_cast<std::uint8_t>(command.pointer.row));
            data_.push_back(static_cast<std::uint8_t>(command.pointer.column));
            break;
        case ScriptAction::Quit:
        case ScriptAction::End:
            break;
    }
    packed_.push_back(packed);
}

void ScriptCommands::clear() {
    packed_.clear();
    data_.clear();
}

void ScriptCommands::shrink_to_fit() {
    packed_.shrink_to_fit();
    data_.shrink_to_fit();
}

// Counts what is reserved, not what is filled; the data items are single bytes and need no factor.
std::size_t ScriptCommands::MemoryBytes() const {
    return packed_.capacity() * sizeof(Packed) + data_.capacity();
}

// --- Parsing ---

namespace {

std::string TooLarge(std::size_t maxBytes) {
    if (maxBytes == MaxScriptBytes) return std::string("the script is larger than ") + MaxScriptBytesText;
    return "the script is larger than " + std::to_string(maxBytes) + " bytes";
}

// Takes the script a line at a time.
class LineParser {
public:
    // False once the script has been found wrong.
    bool Ok() const { return failure_.Ok(); }
    int LinesSeen() const { return lineNumber_; }

    void Line(std::string_view line);
    void Fail(int line, std::string message) {
        // Nothing of a failed script is kept: the commands read so far and their memory go at
        // once, and Finish returns the failure alone.
        script_.commands.clear();
        script_.commands.shrink_to_fit();
        failure_ = Result::FailedAtLine(line, std::move(message));
    }
    ResultOf<Script> Finish();

private:
    Script script_;
    // Doubles as the parser's state: Ok() reads it, and once it holds a failure Line does nothing
    // more, so the first error is the one reported.
    Result failure_ = Result::Done();
    // The time given to the next command. Only wait lines move it, so commands between two waits
    // share one time.
    std::int64_t cursorNs_ = 0;
    int lineNumber_ = 0;
};

void LineParser::Line(std::string_view line) {
    if (!Ok()) return;
    // Tested before counting, so a last permitted line is still read and the error names the first
    // line too many.
    if (lineNumber_ == MaxScriptLines) {
        Fail(lineNumber_ + 1, "the script has more than " + std::to_string(MaxScriptLines) + " lines");
        return;
    }
    ++lineNumber_;
    // Removed before the length test, so a line ending in CR LF may be as long as one ending in LF
    // alone.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > MaxScriptLineChars) {
        Fail(lineNumber_, "the line is longer than " + std::to_string(MaxScriptLineChars) + " characters");
        return;
    }
    if (line.find('\0') != std::string_view::npos) return Fail(lineNumber_, "the line holds a NUL character");
    const std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '#') {
        // Only the first clock comment counts.
        if (!script_.recordedClock &&
            trimmed.substr(0, RecordedClockComment.size()) == RecordedClockComment) {
            script_.recordedClock = ParseClockTime(Trim(trimmed.substr(RecordedClockComment.size())));
        }
        return;
    }
    if (trimmed.empty()) return;

    const std::size_t wordEnd = std::min(trimmed.find_first_of(" \t"), trimmed.size());
    const std::string word = Upper(trimmed.substr(0, wordEnd));
    const std::string_view argument = Trim(trimmed.substr(wordEnd));

    ScriptCommand command;
    command.atNs = cursorNs_;
    command.line = lineNumber_;
    if (word == "KEY") {
        if (argument.empty())
            return Fail(lineNumber_, "key needs a key (a character or a name such as ENTER)");
        const auto key = KeyTextForName(argument);
        if (!key) return Fail(lineNumber_, '\'' + std::string(argument) + "' is not a key");
        command.action = ScriptAction::Keys;
        command.keys.push_back(*key);
    } else if (word == "TYPE") {
        // The text is the rest of the line after one blank, blanks and all.
        const std::size_t commandAt = static_cast<std::size_t>(trimmed.data() - line.data());
        // Cut from the untrimmed line so that blanks at the end are typed too: in "  type  hi "
        // the command starts at 2 and is 4 long, so the text starts at 7 and is " hi ". The min
        // keeps a bare "type" from asking substr for a start beyond the end.
        const std::string_view rest = line.substr(std::min(commandAt + wordEnd + 1, line.size()));
        if (rest.empty()) return Fail(lineNumber_, "type needs a text");
        const auto keys = KeysForText(rest);
        if (!keys) return Fail(lineNumber_, "type: the text holds a character that cannot be typed");
        command.action = ScriptAction::Keys;
        command.keys = std::move(*keys);
    } else if (word == "WAIT") {
        if (argument.empty()) return Fail(lineNumber_, "wait needs a number of seconds");
        const auto ns = ParseSeconds(argument);
        if (!ns) {
            return Fail(lineNumber_,
                        "wait: '" + std::string(argument) + "' is not a number of seconds from 0 to 86400");
        }
        // A wait adds no command of its own. One wait is capped by ParseSeconds and the sum is
        // tested after each, so the cursor cannot overflow.
        cursorNs_ += *ns;
        if (cursorNs_ > MaxScriptTimeNs) Fail(lineNumber_, "the script runs longer than 100 days");
        return;
    } else if (word == "SHOT") {
        if (!EndsWithPng(argument)) return Fail(lineNumber_, "shot needs a file name ending in .png");
        command.action = ScriptAction::Shot;
        command.path = std::string(argument);
    } else if (word == "CELLS") {
        if (argument.empty()) return Fail(lineNumber_, "cells needs a file name");
        command.action = ScriptAction::Cells;
        command.path = std::string(argument);
    } else if (word == "POINTER") {
        // pointer press|drag|release ROW COLUMN: a cell of the 40x25 grid.
        const std::string usage =
            "pointer needs press, drag or release, then a row (1-25) and a column (1-40)";
        std::vector<std::string_view> words;
        // The argument comes trimmed and is trimmed again after each word, so `rest` starts with a
        // word each time round and several blanks count as one.
        for (std::string_view rest = argument; !rest.empty();) {
            const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
            words.push_back(rest.substr(0, end));
            rest = Trim(rest.substr(end));
        }
        int row = 0;
        int column = 0;
        // The whole word must be a number: from_chars stops at the x of "12x", which leaves `end`
        // short and refuses the word.
        auto whole = [](std::string_view word, int& into) {
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), into);
            return error == std::errc() && end == word.data() + word.size();
        };
        if (words.size() != 3 || !whole(words[1], row) || !whole(words[2], column))
            return Fail(lineNumber_, usage);
        const std::string actionWord = Upper(words[0]);
        if (actionWord == "PRESS") {
            command.pointer.action = console::PointerAction::Press;
        } else if (actionWord == "DRAG") {
            command.pointer.action = console::PointerAction::Drag;
        } else if (actionWord == "RELEASE") {
            command.pointer.action = console::PointerAction::Release;
        } else {
            return Fail(lineNumber_, usage);
        }
        if (row < 1 || row > console::ScreenRows || column < 1 || column > console::PictureColumns)
            return Fail(lineNumber_, "pointer: the cell " + std::to_string(row) + "," +
                                         std::to_string(column) +
                                         " is not on the screen (rows 1-25, columns 1-40)");
        command.action = ScriptAction::Pointer;
        command.pointer.row = row;
        command.pointer.column = column;
    } else if (word == "QUIT") {
        if (!argument.empty()) return Fail(lineNumber_, "quit takes nothing after it");
        command.action = ScriptAction::Quit;
    } else {
        return Fail(lineNumber_, "unknown command '" + std::string(trimmed.substr(0, wordEnd)) + "'");
    }
    // Reached by each command except wait; comments, empty lines and failures have returned
    // earlier.
    script_.commands.push_back(command);
}

ResultOf<Script> LineParser::Finish() {
    if (!Ok()) return failure_;
    ScriptCommand end;
    end.action = ScriptAction::End;
    // The end takes the cursor's time, so a wait on the last line still counts: a script of just
    // "wait 5" ends at 5 seconds, not at 0.
    end.atNs = cursorNs_;
    script_.commands.push_back(end);
    script_.commands.shrink_to_fit();
    // Moves the script out, so the parser is used up after this call.
    return std::move(script_);
}

}  // namespace

ResultOf<Script> ParseScript(std::string_view text) {
    LineParser parser;
    if (text.size() > MaxScriptBytes) {
        parser.Fail(0, TooLarge(MaxScriptBytes));
        return parser.Finish();
    }
    std::size_t start = 0;
    while (start < text.size() && parser.Ok()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        parser.Line(text.substr(start, end - start));
        // Steps over the line break. When the text ends with one, start reaches its size and no
        // extra empty line is counted.
        start = end + 1;
    }
    return parser.Finish();
}

// Reads in blocks and parses as it goes, so the file is never held whole in memory and a bad line
// ends the reading early. The count of bytes read enforces maxBytes, so no size has to be known
// beforehand.
ResultOf<Script> LoadScript(const std::string& path, std::size_t maxBytes) {
    LineParser parser;
    int fd = -1;
    switch (OpenPlainFileForReading(path, fd)) {
        case console::FileResult::Done:
            break;
        case console::FileResult::NotFound:
            return Result::Failed("cannot read the script", ENOENT);
        case console::FileResult::NotPlainFile:
            return Result::Failed("cannot read the script: it is not a plain file");
        default:
            return Result::Failed("cannot read the script", errno);
    }
    // The line not yet ended by a line break: never much longer than a line may be.
    std::string pending;
    std::size_t total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // A file that would make the read wait fails here too.
            parser.Fail(0, "cannot read the script");
            break;
        }
        const auto n = static_cast<std::size_t>(got);
        total += n;
        // Tested before the block is parsed, so the block that passes the limit is reported as too
        // large and not for some bad line inside it.
        if (total > maxBytes) {
            parser.Fail(0, TooLarge(maxBytes));
            break;
        }
        if (n == 0) break;
        std::string_view block(buffer, n);
        while (!block.empty() && parser.Ok()) {
            const std::size_t end = block.find('\n');
            if (end == std::string_view::npos) {
                // Keeps the unfinished line for the next block. Once it is over the limit even
                // without a carriage return, it goes to Line at once to be refused, which stops a
                // file without line breaks from piling up here.
                pending.append(block);
                // With its line end's carriage return it may be one longer.
                if (pending.size() > MaxScriptLineChars + 1) parser.Line(pending);
                break;
            }
            // A line lying whole within the block is parsed in place; only one that spans blocks
            // is pieced together in `pending`.
            if (pending.empty()) {
                parser.Line(block.substr(0, end));
            } else {
                pending.append(block.substr(0, end));
                parser.Line(pending);
                pending.clear();
            }
            block.remove_prefix(end + 1);
        }
        if (!parser.Ok()) break;
    }
    ::close(fd);
    // The last line may lack a line break. With one, `pending` is empty here, so the line count
    // matches what ParseScript gives for the same text.
    if (parser.Ok() && !pending.empty()) parser.Line(pending);
    return parser.Finish();
}

Result ScriptFailure(const std::string& scriptName, int line, const Result& failure) {
    const std::string where = line > 0 ? scriptName + ":" + std::to_string(line) : scriptName;
    return Result::Failed(where + ": error: " + failure.Message(), failure.SystemError());
}

}  // namespace host::common::script
