#pragma once
// The level checker for level makers (vormlin --check FILE... [--solution FILE]
// [--par] [--check-seconds N] [--fix-line-ends]).
// It reads level indexes and level files with the game's own field reader and
// reports, one finding a line as compilers do (FILE:LINE:COLUMN: warning: ...),
// what the game will make of them: format slips, map mistakes, and whether the
// hero can win each level at all. It never starts the game and touches no file
// but the solution script it is asked to write, and, with --fix-line-ends, the
// files named whose lines end in LF alone, which it saves with CR LF.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace console {
class GameFiles;
}  // namespace console

namespace checker {

// Exit statuses of a check.
constexpr int CheckClean = 0;  // no file has an error (warnings allowed)
constexpr int CheckFoundErrors = 1;
constexpr int CheckUnusable =
    2;  // no file given, a file that cannot be read, or the script cannot be written

// The time a whole check may take, unless told otherwise: every level's search
// and play share it, and the levels left when it has run out are named but not
// checked.
constexpr double DefaultCheckSeconds = 300;

struct CheckOptions {
    std::string solutionPath;  // empty: no script
    double seconds = DefaultCheckSeconds;
    bool par = false;  // also a table of every level's fewest moves, before the summary line
    // First save every file named whose lines end in LF alone with CR LF line
    // ends (each replaced whole, never half written), saying which it changed.
    bool fixLineEnds = false;
};

// Whether a file's lines all end in LF alone, as Unix saves them: the game
// ends a field at CR LF and never at a lone LF.
bool HasUnixLineEnds(const std::string& content);
// The same bytes with every lone LF made CR LF; the number of lines changed.
std::string WithCrLf(const std::string& content, std::size_t& changed);

// Checks every file (a level index, whose levels are checked too, or a single
// level file), writes the findings and a summary line to `out` and problems with
// the command itself to `err`. With a `solutionPath`, also writes a headless
// script there that plays the routes found. Returns one of the statuses above.
// The files are read, and the script written, through `gameFiles`.
int RunCheck(console::GameFiles& gameFiles, const std::vector<std::string>& files,
             const CheckOptions& options, std::ostream& out, std::ostream& err);
// The same with the time allowed by default and no table.
int RunCheck(console::GameFiles& gameFiles, const std::vector<std::string>& files,
             const std::string& solutionPath, std::ostream& out, std::ostream& err);

}  // namespace checker
