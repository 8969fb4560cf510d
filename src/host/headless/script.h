#pragma once
// The input script of a headless run: one command a line, read and checked
// completely before the game starts, so a mistake on line 40 stops the run
// before anything happens rather than halfway through it. Each command carries
// the moment (virtual time since the start of the run) at which it is carried
// out; `wait` lines move that moment on. Pure parsing, no files written.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::headless {

// Limits that keep a damaged or mistaken script from costing unbounded memory
// or time.
constexpr std::size_t MaxScriptBytes = 1024 * 1024;
constexpr std::size_t MaxScriptLineChars = 4096;
constexpr std::int64_t MaxWaitNs = 86400LL * 1000000000LL;                // one wait: a day
constexpr std::int64_t MaxScriptTimeNs = 100LL * 86400LL * 1000000000LL;  // the whole script

enum class ScriptAction { Keys, Shot, Cells, Quit, End };

struct ScriptCommand {
    ScriptAction action = ScriptAction::End;
    std::int64_t atNs = 0;
    // Keys: the keys typed, in order; an empty key is a press that gives no
    // character (SHIFT).
    std::vector<std::string> keys;
    std::string path;  // Shot, Cells: the file as written in the script
    int line = 0;      // where the command stands in the script (End: 0)
};

struct ScriptResult {
    bool ok = false;
    // The commands in the order they happen, closed by one End at the time the
    // last line is done.
    std::vector<ScriptCommand> commands;
    int errorLine = 0;  // 0: the script as a whole (unreadable, too large)
    std::string error;
};

ScriptResult ParseScript(std::string_view text);
// Reads at most MaxScriptBytes of the file.
ScriptResult LoadScript(const std::string& path);

// The key text a `key` name gives: one character (printable, code page 437
// from UTF-8) or a key name (SPACE, ENTER, UP, F1, ...; any letter case).
// SHIFT gives the empty text (a press without a character). Nothing for a
// name that is not a key.
std::optional<std::string> KeyTextForName(std::string_view name);

// The code page 437 codes that a text in UTF-8 types, one key each; nothing
// when it holds a character the keyboard cannot type.
std::optional<std::vector<std::string>> KeysForText(std::string_view text);

}  // namespace host::headless
