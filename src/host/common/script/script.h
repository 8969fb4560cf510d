#pragma once
// The key script of a headless run (and of a window's recording and replay):
// one command a line, read and checked
// completely before the game starts, so a mistake on line 40 stops the run
// before anything happens rather than halfway through it. Each command carries
// the moment (virtual time since the start of the run) at which it is carried
// out; `wait` lines move that moment on. The commands are kept packed (a few
// bytes a key), so that a script of millions of keys, as the level checker
// writes for a large index, is read line by line and held in little memory.
// Also the other way round: the names and waits a recorded run writes. Pure
// parsing and formatting, no files written.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "console/console.h"
#include "host/common/program/result.h"

namespace host::common::inline script {

// Limits that keep a damaged or mistaken script from costing unbounded memory
// or time.
constexpr std::size_t MaxScriptBytes = std::size_t{1} << 30;
constexpr const char* MaxScriptBytesText = "1 GiB";
constexpr std::size_t MaxScriptLineChars = 4096;
constexpr std::int64_t MaxWaitNs = 86400LL * 1000000000LL;                // one wait: a day
constexpr std::int64_t MaxScriptTimeNs = 100LL * 86400LL * 1000000000LL;  // the whole script

enum class ScriptAction { Keys, Shot, Cells, Pointer, Quit, End };

struct ScriptCommand {
    ScriptAction action = ScriptAction::End;
    std::int64_t atNs = 0;
    // Keys: the keys typed, in order; an empty key is a press that gives no
    // character (SHIFT).
    std::vector<std::string> keys;
    std::string path;  // Shot, Cells: the file as written in the script
    // Pointer: what the pointer did, over which cell (row 1-25, column 1-40).
    console::PointerEvent pointer;
    int line = 0;      // where the command stands in the script (End: 0)
};

// The commands of a script, packed: 16 bytes a command, and for its keys or
// file name the bytes themselves with their lengths. Read one at a time.
class ScriptCommands {
public:
    std::size_t size() const { return packed_.size(); }
    bool empty() const { return packed_.empty(); }
    // The command unpacked.
    ScriptCommand operator[](std::size_t index) const;
    ScriptCommand back() const { return (*this)[size() - 1]; }
    std::int64_t AtNs(std::size_t index) const { return packed_[index].atNs; }
    ScriptAction ActionAt(std::size_t index) const;

    // The keys of a Keys command read straight from the packed bytes, one at a
    // time, as the game polls them.
    class KeyReader {
    public:
        // The next key into `key` (valid while the commands are); false after the last.
        bool Next(std::string_view& key);

    private:
        friend class ScriptCommands;
        KeyReader(const std::uint8_t* at, std::size_t count) : at_(at), left_(count) {}
        const std::uint8_t* at_;
        std::size_t left_;
    };
    // Command `index` must be a Keys command.
    KeyReader KeysAt(std::size_t index) const;

    void push_back(const ScriptCommand& command);
    void clear();
    // Gives back the room that growing left spare.
    void shrink_to_fit();
    // The memory the commands take.
    std::size_t MemoryBytes() const;

private:
    // Items of plain data in one block of memory that grows at its end in
    // place where it can (realloc: a large block is moved by remapping its
    // pages, never copied), so that reading a long script never holds a
    // second copy of what it has read beside the first.
    template <class Item>
    class Block {
        static_assert(std::is_trivially_copyable_v<Item>);

    public:
        Block() = default;
        Block(const Block& other) { *this = other; }
        Block(Block&& other) noexcept { Swap(other); }
        Block& operator=(const Block& other) {
            if (this == &other) return *this;
            clear();
            Append(other.items_, other.size_);
            return *this;
        }
        Block& operator=(Block&& other) noexcept {
            Block gone;
            gone.Swap(other);
            Swap(gone);
            return *this;
        }
        ~Block() { std::free(items_); }

        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        std::size_t capacity() const { return capacity_; }
        const Item& operator[](std::size_t index) const { return items_[index]; }
        const Item* data() const { return items_; }

        void push_back(const Item& item) {
            if (size_ == capacity_) Resize(capacity_ * 2 + 1);
            items_[size_++] = item;
        }
        void Append(const Item* items, std::size_t count) {
            if (count == 0) return;
            if (capacity_ - size_ < count) Resize(std::max(size_ + count, capacity_ * 2));
            std::memcpy(items_ + size_, items, count * sizeof(Item));
            size_ += count;
        }
        void clear() { size_ = 0; }
        void shrink_to_fit() { Resize(size_); }

    private:
        void Resize(std::size_t capacity);
        void Swap(Block& other) noexcept {
            std::swap(items_, other.items_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        Item* items_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    struct Packed {
        std::int64_t atNs = 0;
        std::uint32_t dataAt = 0;      // where its keys or its file name start in data_
        std::uint32_t lineAction = 0;  // the line, and the action in the lowest 3 bits
    };
    Block<Packed> packed_;
    // Keys: their count, then each key's length and bytes; Shot and Cells: the
    // name's length and bytes; Pointer: its action, row and column, a byte each. Counts and lengths in 7-bit groups, lowest first.
    Block<std::uint8_t> data_;
};

// The script's lines, numbered from 1, have to fit beside the action.
constexpr int MaxScriptLines = (1 << 29) - 1;

// A script read and checked.
struct Script {
    // The commands in the order they happen, closed by one End at the time the
    // last line is done.
    ScriptCommands commands;
    // The time of day a recorded script was recorded at, from its first
    // comment line "# clock HH:MM:SS.cc"; unset when it has none. A headless
    // run ignores it (its clock comes from --clock), a window replay starts
    // its clock there.
    std::optional<std::int32_t> recordedClock;
};

// The comment that names the time of day a recording starts at.
constexpr std::string_view RecordedClockComment = "# clock ";

// The script, or the first thing wrong with it: failed on the line it is on
// (Result::Line), or on line 0 for the script as a whole (unreadable, too large).
ResultOf<Script> ParseScript(std::string_view text);
// Reads the file line by line, at most `maxBytes` of it (a larger file is
// refused as a whole).
ResultOf<Script> LoadScript(const std::string& path, std::size_t maxBytes = MaxScriptBytes);

// A problem with the script the player knows as `scriptName`, as it is told:
// "SCRIPT:LINE: error: MESSAGE", or "SCRIPT: error: MESSAGE" for line 0 (the
// script as a whole); the system's error is kept.
Result ScriptFailure(const std::string& scriptName, int line, const Result& failure);

// The key text a `key` name gives: one character (printable, code page 437
// from UTF-8) or a key name (SPACE, ENTER, UP, F1, ...; any letter case).
// SHIFT gives the empty text (a press without a character). Nothing for a
// name that is not a key.
std::optional<std::string> KeyTextForName(std::string_view name);

// The other way round: the `key` argument that types `key` (a key text as the
// keyboard buffer holds it; empty: SHIFT). Nothing for a code no key types.
std::optional<std::string> ScriptNameForKey(std::string_view key);

// A `wait` argument for `ns` nanoseconds, exact to the nanosecond: "1.25", "0.000001", "3".
std::string ScriptSeconds(std::int64_t ns);

// "HH:MM:SS.cc" for hundredths since midnight, as --clock takes it.
std::string ClockTimeText(std::int32_t hundredths);

// The code page 437 codes that a text in UTF-8 types, one key each; nothing
// when it holds a character the keyboard cannot type.
std::optional<std::vector<std::string>> KeysForText(std::string_view text);

}  // namespace host::common::script
