#pragma once
// Where the game plays. The game reads and writes its files in the current
// directory, so the host changes into the chosen one before the game starts:
// the directory given with --game-dir, or with --user-dir the player's own game
// directory, which is created on first use and filled with the bundled levels
// and logo. Touches only the file system and the process's working directory.

#include <string>
#include <vector>

#include "host/common/program/result.h"

namespace host::common::inline system {

// The level index's default name; the player's directory counts as set up once
// a file of this name (in any letter case) is there.
inline constexpr const char* DefaultLevelIndexName = "NVLEVELS.LI";

// Changes the working directory to `dir`.
Result EnterGameDir(const std::string& dir);

// The player's game directory: ${XDG_DATA_HOME:-$HOME/.local/share}/vormlin,
// from the given values of the two variables (null when unset). A relative
// XDG_DATA_HOME is ignored, as the base directory rules ask, and a relative
// HOME is refused.
ResultOf<std::string> UserGameDirPath(const char* xdgDataHome, const char* home);

// The bundled levels and logo: `installDataDir` when the running program
// `executablePath` is the installed one, <installPrefix>/bin/<name>, and that
// directory exists; else `sourceDataDir`, the source tree's.
std::string BundledDataDir(const std::string& executablePath, const std::string& installPrefix,
                           const std::string& installDataDir, const std::string& sourceDataDir);

// Creates `dir` (with its parents) if needed (a failure names a link on the
// way that leads nowhere, or a name that is no directory) and, when it holds no level index
// yet, copies every regular file of `bundledDir` into it, never replacing a
// file that is already there. A file that cannot be copied fails nothing: a
// line about it goes into `warnings`.
Result PrepareUserGameDir(const std::string& dir, const std::string& bundledDir,
                          std::vector<std::string>& warnings);

// True when `dir` holds a file named `name` in any letter case.
bool HoldsFileIgnoringCase(const std::string& dir, const std::string& name);

}  // namespace host::common::system
