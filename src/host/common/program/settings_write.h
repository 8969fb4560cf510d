#pragma once
// Writing changed settings back into the settings file (settings.h): what the
// options panel or the window's own keys changed goes into the file the player
// keeps, and nothing else of it changes. A setting's line keeps its place and
// the way its name is written, with the new value; a setting the file lacks is
// added after the last line of its section that is not blank (the section at
// the end of the file when it has none); a key binding taken away is commented
// out, not deleted. Comments,
// blank lines, lines the game does not know and the file's line ends stay as
// they are. The file is replaced whole and at once, as the game replaces its
// score file (console::GameFiles::Replace), so a crash leaves the old file or
// the new one, never a part; a file that cannot be read whole (too large, not
// a plain file) is left alone. Plain text work and the game files' own system
// calls; nothing here knows of a host.

#include <string>
#include <string_view>
#include <vector>

#include "console/game_files.h"
#include "host/common/program/result.h"
#include "host/common/program/settings.h"

namespace host::common::inline program {

struct SettingChange {
    std::string section;  // "window", "sound", "keys", ...
    std::string name;     // "volume", "Up", ...
    std::string value;    // the new value
    bool remove = false;  // comment out the line `name = value` instead
};

// `text` (a settings file, possibly empty) with `changes` made.
std::string ChangedSettingsText(std::string_view text, const std::vector<SettingChange>& changes);

// Makes `changes` in the settings file at `path` through `files` (the file
// made, with its directory, when it is not there yet).
Result WriteSettingChanges(console::GameFiles& files, const std::string& path,
                           const std::vector<SettingChange>& changes);

}  // namespace host::common::program
