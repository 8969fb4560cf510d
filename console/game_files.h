#pragma once
// Finding the game's files. The game names its files in upper case, as players
// type them on the system it was made for, where names do not tell case apart.
// Here a name is looked up as given first and, when no file has exactly that
// name, matched without regard to letter case among the files of its directory.

#include <string>

namespace console {

// The path to open for `name`: the existing file whose name matches (exactly,
// else ignoring case), or `name` itself when none does, so that a new file is
// created under the name as given.
std::string ResolveGameFile(const std::string& name);

}  // namespace console
