#pragma once
// The player's settings for the window: the settings file
// ($XDG_CONFIG_HOME/vormlin/vormlin.conf), an INI-like text with comments, read
// once at start; the command line's window options over it; and the same
// settings written back out as a commented template (--print-config). Host
// keys, gamepad controls and the window's own actions are kept here by name
// only: the window resolves the names. Pure text work apart from the one
// bounded read of the file; nothing here knows of SDL.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/program/command_line.h"

namespace host::common::inline program {

// A settings file longer than this is not read at all.
constexpr std::size_t MaxSettingsBytes = 64 * 1024;
constexpr const char* MaxSettingsBytesText = "64 KiB";
constexpr std::size_t MaxSettingsLineChars = 1024;
constexpr int MaxVolume = 100;
// The step of the window's volume keys.
constexpr int VolumeStep = 10;

enum class PixelShape { FourByThree, Square };
enum class Renderer { Auto, Software, Accelerated };

// The window's own actions a key can be bound to; a key bound to one never
// reaches the game.
enum class HostAction { Fullscreen, Screenshot, VolumeUp, VolumeDown, SoundPause, Options };

// A host key that types one of the game's keys: `hostKey` as written ("Up",
// "Keypad 8", "Ctrl+F5"), `gameKey` the key text the game receives.
struct KeyBinding {
    std::string hostKey;
    std::string gameKey;
    int line = 0;  // where it stands in the settings file; 0: a default
};

struct ActionBinding {
    HostAction action = HostAction::Screenshot;
    std::string hostKey;
    int line = 0;
};

// A gamepad control ("a", "dpup", "stick-left", ...) that types a game key.
struct PadBinding {
    std::string control;
    std::string gameKey;
    int line = 0;
};

struct Settings {
    int scale = DefaultWindowScale;
    bool fullscreen = false;
    PixelShape pixels = PixelShape::FourByThree;
    bool integerScaling = false;  // whole factors only, black borders around
    Renderer renderer = Renderer::Auto;
    int volume = MaxVolume;
    std::string screenshotDir;  // empty: the directory the game plays in
    bool screenshotUpscaled = true;  // the 4:3 copy beside the exact picture
    std::vector<KeyBinding> keys;
    std::vector<ActionBinding> actions = DefaultActionBindings();
    std::vector<PadBinding> gamepad = DefaultPadBindings();

    static std::vector<ActionBinding> DefaultActionBindings();
    static std::vector<PadBinding> DefaultPadBindings();
};

// Where a setting in force came from, for the template.
struct SettingOrigin {
    enum class From { Default, File, CommandLine };
    From from = From::Default;
    int line = 0;
};

struct SettingsRead {
    Settings settings;
    std::string path;  // the settings file looked for; empty: none (no home)
    bool fileRead = false;
    // The scalar settings not at their defaults, by "section.name".
    std::map<std::string, SettingOrigin> origins;
    // One line each, "vormlin.conf:3: ..."; the run goes on with the default.
    std::vector<std::string> warnings;
};

// The settings file's path from XDG_CONFIG_HOME and HOME (either may be
// null); empty when neither gives a place.
std::string SettingsFilePath(const char* xdgConfigHome, const char* home);

// Reads `text` as a settings file named `name` (in warnings) into `read`:
// every line that cannot be understood gets a warning with its number and
// leaves the setting as it was.
void ParseSettings(std::string_view text, const std::string& name, SettingsRead& read);

// Reads the file at `read.path`, if there is one: never more than
// MaxSettingsBytes, never waiting on something that is not a plain file. A
// file missing is quiet; one too large, not text, or unreadable is a warning
// and the defaults are kept.
void ReadSettingsFile(SettingsRead& read);

// The command line's window options over the settings.
void ApplyCommandLine(const CommandLine& options, SettingsRead& read);

// The settings in force as a settings file, with comments: a template to edit.
std::string SettingsTemplate(const SettingsRead& read);

// The game key a name in the settings stands for: one printable character
// ("w", "R"), or SPACE, ENTER, ESC, BACKSPACE, TAB, UP, DOWN, LEFT, RIGHT,
// HOME, END, PGUP, PGDN, INS, DEL, F1-F12. Empty when the name is none of them.
std::string GameKeyForName(std::string_view name);
// The name of a game key as the settings write it.
std::string NameOfGameKey(std::string_view key);

// The settings file's words for a yes-or-no value, a pixels' shape, a renderer.
std::string SettingWord(bool yes);
std::string SettingWord(PixelShape shape);
std::string SettingWord(Renderer renderer);

// The names of the actions and of the gamepad's controls.
std::string_view ActionName(HostAction action);
const std::vector<std::string_view>& PadControlNames();

}  // namespace host::common::program
