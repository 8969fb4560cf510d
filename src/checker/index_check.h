#pragma once
// A level index checked as the game reads it: the level count against the
// names listed, names too long for the game's own system, names that reach
// outside the index's folder, and files that do not open with the game's
// lookup (exact name, else ignoring case). Level file names are looked up in
// the index's own directory, as the game does when it runs there.

#include <chrono>
#include <string>
#include <vector>

#include "checker/game_reader.h"
#include "checker/report.h"
#include "play/level_files.h"

namespace checker {

// The longest file name the game's own system knows: 8 letters, a point, 3 more.
constexpr std::size_t LongestFileName = 12;

struct IndexedLevel {
    int number = 0;    // 1-based, in playing order
    std::string name;  // as the index writes it
    std::string path;  // where the checker opens it
    bool opens = false;
    bool lookedFor = true;  // false when the check's time ran out before its file was looked for
    play::FilePosition at;  // where the index names it
};

// Reads the index with the game's reader (into `reader`'s game state) and
// reports on it; gives the levels the game will play. Files are looked for
// until `deadline`; the levels after it are given without a look.
std::vector<IndexedLevel> CheckIndex(
    const std::string& content, const std::string& indexPath, GameReader& reader, FileReport& report,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// Whether an index's name for a level file leaves the index's folder: an
// absolute name, or one that climbs out of it with "..".
bool LeavesIndexFolder(const std::string& name);

// The path of a file named in an index at `indexPath`: beside the index,
// unless the name is absolute.
std::string BesideIndex(const std::string& indexPath, const std::string& name);

// The last part of a path, and the directory before it ("" when none; "/" for
// the root), as paths are split everywhere else.
std::string FileNameOf(const std::string& path);
std::string DirectoryOf(const std::string& path);

}  // namespace checker
