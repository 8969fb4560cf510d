#pragma once
// The player's places on Windows, as user_dir.h and settings.h name them on
// Linux: the game directory is "Vormlin" in the roaming application data
// folder (%APPDATA%\Vormlin), the settings file vormlin.conf in it, and the
// bundled levels the "levels" folder beside the program. Windows only.

#include <string>

#include "host/common/program/result.h"

namespace host::common::inline system {

// %APPDATA%\Vormlin, as the system names the folder (SHGetKnownFolderPath).
ResultOf<std::string> WindowsUserGameDirPath();

// %APPDATA%\Vormlin\vormlin.conf; empty when the system names no such folder.
std::string WindowsSettingsFilePath();

// The "levels" folder beside the program `executablePath` when there is one,
// else `sourceDataDir` (a build run from the source tree).
std::string WindowsBundledDataDir(const std::string& executablePath, const std::string& sourceDataDir);

}  // namespace host::common::system
