/*
 * Puts the settings in force together in layers and can write them out again as a settings file.
 * ReadSettingsFile takes in the whole file and hands it to ParseSettings, whose Parser goes
 * through it line by line; ApplyCommandLine has to come after that, since it overwrites the same
 * fields. They share one SettingsRead: accepted values go to its settings, where they came from to
 * its origins, and complaints to its warnings. A line that cannot be used costs a warning and
 * leaves the values as they were. SettingsTemplate prints the result in words the parser reads
 * back.
 */
#include "host/common/program/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#include "console/keys.h"
#include "host/common/program/key_names.h"

namespace host::common::inline program {

namespace {

// A carriage return around a name or a value is blank too, as at the end of a
// line written with CR LF.
constexpr std::string_view Blanks = " \t\r";

// Gives a view into the same text, not a copy, so it lasts no longer than that text does. Blanks
// inside stay: " Keypad 8 \r" becomes "Keypad 8". Once a first character is found there is a last
// one too, so last needs no test.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

// Changes A to Z alone, whatever the locale; the bytes of a letter beyond ASCII pass through as
// they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool SameName(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

// The number must be the whole text: "80%" stops before the end and is refused, as are a plus
// sign, an empty text and a number too large for an int. Both low and high are allowed values.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// Another word gives no answer rather than "no", so that the caller can warn and keep the old
// value.
std::optional<bool> YesOrNo(std::string_view text) {
    const std::string word = Lower(text);
    if (word == "yes" || word == "true" || word == "on" || word == "1") return true;
    if (word == "no" || word == "false" || word == "off" || word == "0") return false;
    return std::nullopt;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// One row serves three readers: the parser finds the action by name, ActionName goes the other
// way, and SettingsTemplate prints what as the comment above the setting.
struct ActionEntry {
    HostAction action;
    std::string_view name;
    std::string_view what;
};
// The order here is the order in the template. An action without a row could not be set from the
// file and would not be printed.
constexpr ActionEntry Actions[] = {
    {HostAction::Fullscreen, "fullscreen", "full screen on and off"},
    {HostAction::Screenshot, "screenshot", "save the screen as a PNG file"},
    {HostAction::Options, "options", "the options panel, the game standing still meanwhile"},
    {HostAction::VolumeUp, "volume-up", "the volume one step up"},
    {HostAction::VolumeDown, "volume-down", "the volume one step down"},
    {HostAction::SoundPause, "sound-pause", "the sound off and on again (the game's timing kept)"},
};

// These words must stay the ones that Window accepts, or a printed template would not read back.
std::string_view ShapeName(PixelShape shape) { return shape == PixelShape::Square ? "square" : "4:3"; }

// Auto leaves the switch for the last return, which also answers for a value outside the
// enumeration.
std::string_view RendererName(Renderer renderer) {
    switch (renderer) {
        case Renderer::Software:
            return "software";
        case Renderer::Accelerated:
            return "accelerated";
        case Renderer::Auto:
            break;
    }
    return "auto";
}

// None holds until the first section line, and Unknown follows one that was not understood. They
// are kept apart for the warnings: each setting under None gets its own, those under Unknown get
// none.
enum class Section { None, Unknown, Window, Sound, Screenshots, Keys, Actions, Gamepad };

// Reads one text, a line at a time and in order, because the current section carries over from
// line to line. It keeps references to the name and the SettingsRead, which must outlive it.
class Parser {
public:
    Parser(const std::string& name, SettingsRead& read)
        : name_(name), read_(read), settings_(read.settings) {}

    void Line(std::string_view line, int number) {
        number_ = number;
        // Measured before the trimming, so blanks count towards the length, and an overlong
        // comment is warned of too.
        if (line.size() > MaxSettingsLineChars) {
            Warn("the line is longer than " + std::to_string(MaxSettingsLineChars) + " characters; ignored");
            return;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        // A comment mark counts only at the start of a line. In "volume = 50 # low" the value is
        // "50 # low", which is refused as a number.
        if (line.empty() || line.front() == '#' || line.front() == ';') return;
        if (line.front() == '[') {
            StartSection(line);
            return;
        }
        // The first equals sign divides the line, so a value may hold more of them: "directory =
        // a=b" gives the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            Warn("'" + std::string(line) + "' is not NAME = VALUE; ignored");
            return;
        }
        const std::string_view name = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        // An empty value is let through, since some settings take one: an empty directory is
        // valid, and an action with an empty value has no keys.
        if (name.empty()) {
            Warn("a value without a name; ignored");
            return;
        }
        switch (section_) {
            case Section::None:
                Warn("'" + std::string(name) + "' stands before any [section]; ignored");
                break;
            case Section::Unknown:
                break;  // said once, at the section's name
            case Section::Window:
                Window(name, value);
                break;
            case Section::Sound:
                Sound(name, value);
                break;
            case Section::Screenshots:
                Screenshots(name, value);
                break;
            case Section::Keys:
                Key(name, value);
                break;
            case Section::Actions:
                Action(name, value);
                break;
            case Section::Gamepad:
                Pad(name, value);
                break;
        }
    }

private:
    // The text reads NAME:LINE: MESSAGE, as in "vormlin.conf:12: ...", with the number that Line
    // stored before doing anything else.
    void Warn(const std::string& message) {
        read_.warnings.push_back(name_ + ":" + std::to_string(number_) + ": " + message);
    }
    void Unknown(std::string_view name) {
        Warn("unknown setting '" + std::string(name) + "' in [" + sectionName_ + "]; ignored");
    }
    // A value that is not one the setting takes: the setting keeps its value.
    void Bad(std::string_view name, std::string_view value, const std::string& wanted,
             const std::string& kept) {
        Warn(std::string(name) + ": '" + std::string(value) + "' is not " + wanted + "; " + kept +
             " is kept");
    }
    // Called once a value is stored, so a refused value leaves no trace in the origins. When a
    // setting comes twice, the later line's number replaces the earlier. The key must be spelled
    // as ApplyCommandLine and SettingsTemplate spell it, "window.scale" for one, or the template
    // cannot say where the value came from.
    void Set(const std::string& key) {
        read_.origins[key] = SettingOrigin{SettingOrigin::From::File, number_};
    }

    void StartSection(std::string_view line) {
        // A lone "[" is caught here as well, so past this point the line has at least two
        // characters and size() - 2 cannot wrap around.
        if (line.back() != ']') {
            // Leaving the former section in force would put the settings of the broken one into
            // it.
            section_ = Section::Unknown;
            Warn("'" + std::string(line) +
                 "' is not a [section]; what follows up to the next one is ignored");
            return;
        }
        // Case and inner blanks do not matter: "[ Window ]" becomes "window". A section may also
        // be opened more than once.
        sectionName_ = Lower(Trim(line.substr(1, line.size() - 2)));
        static const std::pair<std::string_view, Section> sections[] = {
            {"window", Section::Window}, {"sound", Section::Sound},     {"screenshots", Section::Screenshots},
            {"keys", Section::Keys},     {"actions", Section::Actions}, {"gamepad", Section::Gamepad},
        };
        // Set first, because the loop below changes it only on a match; otherwise an unknown name
        // would keep the former section.
        section_ = Section::Unknown;
        for (const auto& [sectionName, section] : sections) {
            if (sectionName_ == sectionName) section_ = section;
        }
        if (section_ == Section::Unknown)
            Warn("unknown section [" + sectionName_ + "]; what follows up to the next one is ignored");
    }

    // Each branch that refuses a value returns before Set, so the value kept is still credited to
    // where it came from.
    void Window(std::string_view name, std::string_view value) {
        const std::string setting = Lower(name);
        if (setting == "scale") {
            const auto scale = WholeNumber(value, 1, MaxWindowScale);
            if (!scale) {
                Bad(name, value, "a whole number from 1 to " + std::to_string(MaxWindowScale),
                    std::to_string(settings_.scale));
                return;
            }
            settings_.scale = *scale;
            Set("window.scale");
        } else if (setting == "fullscreen") {
            Flag(name, value, settings_.fullscreen, "window.fullscreen");
        } else if (setting == "pixels") {
            const std::string shape = Lower(value);
            if (shape == "4:3") {
                settings_.pixels = PixelShape::FourByThree;
            } else if (shape == "square") {
                settings_.pixels = PixelShape::Square;
            } else {
                Bad(name, value, "4:3 or square", std::string(ShapeName(settings_.pixels)));
                return;
            }
            Set("window.pixels");
        } else if (setting == "integer-scaling") {
            Flag(name, value, settings_.integerScaling, "window.integer-scaling");
        } else if (setting == "renderer") {
            const std::string renderer = Lower(value);
            if (renderer == "auto") {
                settings_.renderer = Renderer::Auto;
            } else if (renderer == "software") {
                settings_.renderer = Renderer::Software;
            } else if (renderer == "accelerated") {
                settings_.renderer = Renderer::Accelerated;
            } else {
                Bad(name, value, "auto, software or accelerated",
                    std::string(RendererName(settings_.renderer)));
                return;
            }
            Set("window.renderer");
        } else {
            Unknown(name);
        }
    }

    void Sound(std::string_view name, std::string_view value) {
        if (!SameName(name, "volume")) {
            Unknown(name);
            return;
        }
        // Zero is a volume like the others, not a missing value; 101 or -1 would be refused if
        // MaxVolume is 100.
        const auto volume = WholeNumber(value, 0, MaxVolume);
        if (!volume) {
            Bad(name, value, "a whole number from 0 to " + std::to_string(MaxVolume),
                std::to_string(settings_.volume));
            return;
        }
        settings_.volume = *volume;
        Set("sound.volume");
    }

    void Screenshots(std::string_view name, std::string_view value) {
        if (SameName(name, "directory")) {
            // Taken as written, without looking at the disk; empty is allowed and replaces an
            // earlier directory.
            settings_.screenshotDir = std::string(value);
            Set("screenshots.directory");
        } else if (SameName(name, "upscaled-copy")) {
            Flag(name, value, settings_.screenshotUpscaled, "screenshots.upscaled-copy");
        } else {
            Unknown(name);
        }
    }

    // The reference into serves twice: it is named in the warning as the value kept, and it is
    // changed only when the word was understood.
    void Flag(std::string_view name, std::string_view value, bool& into, const std::string& key) {
        const auto flag = YesOrNo(value);
        if (!flag) {
            Bad(name, value, "yes or no", YesNo(into));
            return;
        }
        into = *flag;
        Set(key);
    }

    // The game key a binding types; empty (after a warning) when there is none.
    std::optional<std::string> GameKey(std::string_view name, std::string_view value) {
        // "none" is an answer, not a failure: the empty text inside the optional tells the caller
        // to take the binding off, while nullopt makes it leave the bindings alone.
        if (SameName(value, "none")) return std::string();
        std::string key = GameKeyForName(value);
        if (key.empty()) {
            Warn(std::string(name) + ": '" + std::string(value) +
                 "' is not one of the game's keys (a character, SPACE, ENTER, ESC, UP, F1, ...); ignored");
            return std::nullopt;
        }
        return key;
    }

    // The last line for a host key wins, whatever its case: "Up = w" and then "up = k" leave one
    // binding, up to k. Several host keys may type the same game key.
    void Key(std::string_view hostKey, std::string_view value) {
        const auto key = GameKey(hostKey, value);
        if (!key) return;
        auto& keys = settings_.keys;
        keys.erase(
            std::remove_if(keys.begin(), keys.end(),
                           [&](const KeyBinding& binding) { return SameName(binding.hostKey, hostKey); }),
            keys.end());
        // With "none" the removal above was the whole job. The host key's name is kept as written
        // and is not checked here.
        if (!key->empty()) keys.push_back(KeyBinding{std::string(hostKey), *key, number_});
    }

    // A line gives an action its whole list of keys and does not add to the earlier one: after
    // "screenshot = F9" the action has F9 and nothing else.
    void Action(std::string_view name, std::string_view value) {
        const ActionEntry* entry = nullptr;
        for (const ActionEntry& candidate : Actions) {
            if (SameName(name, candidate.name)) entry = &candidate;
        }
        if (entry == nullptr) {
            Unknown(name);
            return;
        }
        auto& actions = settings_.actions;
        // The old keys go before "none" is looked for, so that "none" ends with the action having
        // no key.
        actions.erase(
            std::remove_if(actions.begin(), actions.end(),
                           [&](const ActionBinding& binding) { return binding.action == entry->action; }),
            actions.end());
        if (SameName(value, "none")) return;
        // Cuts the value at its commas. In "F12, F9", 7 characters long, the first piece ends at 3
        // and the next starts at 4; no comma follows, so that piece ends at 7, and at becomes 8
        // and ends the loop. A trailing comma gives one more piece, which is empty and skipped.
        std::size_t at = 0;
        while (at <= value.size()) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            const std::string_view hostKey = Trim(value.substr(at, comma - at));
            // "none" in a list, as "none," or "F12, none", adds no key either.
            if (!hostKey.empty() && !SameName(hostKey, "none"))
                actions.push_back(ActionBinding{entry->action, std::string(hostKey), number_});
            at = comma + 1;
        }
    }

    // Unlike a host key, a control has to be in a known list, and a name outside it is refused.
    void Pad(std::string_view control, std::string_view value) {
        const auto& names = PadControlNames();
        const auto known = std::find_if(names.begin(), names.end(),
                                        [&](std::string_view name) { return SameName(name, control); });
        if (known == names.end()) {
            Unknown(control);
            return;
        }
        const auto key = GameKey(control, value);
        if (!key) return;
        auto& pad = settings_.gamepad;
        // Plain equality is enough here: what gets stored below is the list's own spelling, not
        // the file's, so "DPUP" and "dpup" end up as one control.
        pad.erase(std::remove_if(pad.begin(), pad.end(),
                                 [&](const PadBinding& binding) { return binding.control == *known; }),
                  pad.end());
        if (!key->empty()) pad.push_back(PadBinding{std::string(*known), *key, number_});
    }

    const std::string& name_;
    SettingsRead& read_;
    // The same object as read_.settings, so a value set through it is in the caller's hands at
    // once.
    Settings& settings_;
    Section section_ = Section::None;
    // In small letters, for the warnings; it names the section last opened with both brackets,
    // known or not.
    std::string sectionName_;
    int number_ = 0;
};

}  // namespace

// The 0 in each row stands where the parser puts the line number: these bindings come from no
// line.
std::vector<ActionBinding> Settings::DefaultActionBindings() {
    // PrintScreen is the usual key, but most desktops take it for their own
    // screenshots; F12 and Ctrl+F5 they leave alone.
    return {
        {HostAction::Fullscreen, "Alt+Return", 0},  {HostAction::Fullscreen, "Alt+Keypad Enter", 0},
        {HostAction::Screenshot, "PrintScreen", 0}, {HostAction::Screenshot, "F12", 0},
        {HostAction::Screenshot, "Ctrl+F5", 0},     {HostAction::Options, "F10", 0},
    };
}

// The middle field is the text of the key itself, not its name: " " and not SPACE. The controls
// must be spelled as in PadControlNames, because Pad and SettingsTemplate compare them exactly.
// The directional pad and the stick type the same four keys.
std::vector<PadBinding> Settings::DefaultPadBindings() {
    return {
        {"dpup", "w", 0},     {"dpdown", "s", 0},     {"dpleft", "a", 0},     {"dpright", "d", 0},
        {"stick-up", "w", 0}, {"stick-down", "s", 0}, {"stick-left", "a", 0}, {"stick-right", "d", 0},
        {"a", " ", 0},        {"start", "\r", 0},     {"b", "\x1b", 0},       {"x", "r", 0},
    };
}

// The view points into the constant table, so it stays valid; an action without a row gives an
// empty one.
std::string_view ActionName(HostAction action) {
    for (const ActionEntry& entry : Actions) {
        if (entry.action == action) return entry.name;
    }
    return "";
}

// Made at the first call and kept, so the reference stays good while the program runs. Pad takes
// its stored spelling from here.
const std::vector<std::string_view>& PadControlNames() {
    // SDL's names of a game controller's buttons, then the left stick's four directions.
    static const std::vector<std::string_view> names = {
        "a",
        "b",
        "x",
        "y",
        "back",
        "guide",
        "start",
        "leftstick",
        "rightstick",
        "leftshoulder",
        "rightshoulder",
        "dpup",
        "dpdown",
        "dpleft",
        "dpright",
        "misc1",
        "paddle1",
        "paddle2",
        "paddle3",
        "paddle4",
        "touchpad",
        "stick-up",
        "stick-down",
        "stick-left",
        "stick-right",
    };
    return names;
}

// A single character keeps its case, so "r" and "R" are two keys, while the longer names are taken
// in either case. An empty result means there is no such key.
std::string GameKeyForName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name.front();
        // The space is left out because it has a name, SPACE. Bytes beyond ASCII fail one of the
        // two tests, whether char is signed or not.
        if (c > ' ' && c < 127) return std::string(1, c);
        return {};
    }
    for (const KeyName& named : KeyNames) {
        if (SameName(name, named.name)) return std::string(named.key);
    }
    return {};
}

// The way back from GameKeyForName, for the template. A key without a name is written as its own
// text: "w" stays "w".
std::string NameOfGameKey(std::string_view key) {
    for (const KeyName& named : KeyNames) {
        if (key == named.key) return std::string(named.name);
    }
    return std::string(key);
}

// Both pointers may be null. With XDG_CONFIG_HOME unset, empty or relative, HOME decides; with no
// HOME either, the path is empty, which ReadSettingsFile takes as no file to read.
std::string SettingsFilePath(const char* xdgConfigHome, const char* home) {
    // A relative XDG_CONFIG_HOME is not to be used, as if it were unset.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/vormlin/vormlin.conf";
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/vormlin/vormlin.conf";
    return {};
}

// Changes just what the text names and leaves the other values in read as they are. The name is
// used for the warnings and opens nothing.
void ParseSettings(std::string_view text, const std::string& name, SettingsRead& read) {
    Parser parser(name, read);
    // A byte order mark before the first line is no part of it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    std::size_t at = 0;
    // Lines count from 1. A last line without its line end is read too, while a line end at the
    // very end of the text starts no further line: "a\nb" and "a\nb\n" both give two.
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        parser.Line(text.substr(at, end - at), ++number);
        at = end + 1;
    }
}

// The text is gathered whole and checked before the first line is parsed, so a read that fails
// halfway changes no setting.
void ReadSettingsFile(SettingsRead& read) {
    if (read.path.empty()) return;
    const std::string& path = read.path;
    // Never waits: a FIFO or a device in its place is opened without blocking
    // and then refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Having no settings file is the ordinary case and passes without a word; a file that is
        // there but cannot be opened is worth a warning.
        if (errno != ENOENT && errno != ENOTDIR)
            read.warnings.push_back(path + ": cannot be read (" + std::strerror(errno) +
                                    "); the defaults are kept");
        return;
    }
    // Also closes the file, so each way out before the close below goes through here. The reason
    // is made into text before the call, while errno still holds the read's error.
    auto refuse = [&](const std::string& why) {
        read.warnings.push_back(path + ": " + why + "; it is not read, the defaults are kept");
        ::close(fd);
    };
    struct stat status {};
    // Asks about the file already open, not about the path, so what is checked is what gets read.
    // A directory can be opened for reading as well, and is turned away here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return refuse("not a plain file");
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal broke in before anything was read; that is no error, and the read is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Tested after each piece, not against the size the file system gave, so a file that grows
        // meanwhile is stopped too, at most one buffer past the limit.
        if (text.size() > MaxSettingsBytes) return refuse(std::string("larger than ") + MaxSettingsBytesText);
    }
    ::close(fd);
    // The file is closed by now, so this does not go through refuse, which would close it a second
    // time.
    if (text.find('\0') != std::string::npos) {
        read.warnings.push_back(path + ": not a text file; it is not read, the defaults are kept");
        return;
    }
    // Says that the file was taken in, not that each line was understood; without it the template
    // calls the values defaults.
    read.fileRead = true;
    ParseSettings(text, path, read);
}

// Touches what the command line named and nothing else. Full screen and square pixels can be
// switched on from here but not off: without the option, the file's value stands.
void ApplyCommandLine(const CommandLine& options, SettingsRead& read) {
    const SettingOrigin commandLine{SettingOrigin::From::CommandLine, 0};
    if (options.scaleGiven) {
        read.settings.scale = options.scale;
        read.origins["window.scale"] = commandLine;
    }
    if (options.fullscreen) {
        read.settings.fullscreen = true;
        read.origins["window.fullscreen"] = commandLine;
    }
    if (options.squarePixels) {
        read.settings.pixels = PixelShape::Square;
        read.origins["window.pixels"] = commandLine;
    }
}

// Prints the values in read, not the defaults, so the text can be saved and gives the same
// settings when read again. That is why bindings are printed under their key names and removed
// ones as "none".
std::string SettingsTemplate(const SettingsRead& read) {
    const Settings& s = read.settings;
    std::string out;
    auto line = [&](std::string_view text) {
        out += text;
        out += '\n';
    };
    // NAME = VALUE, or NAME=VALUE where the blanks would take the line past
    // what the reader reads: a setting it read came from a line no longer.
    auto assignment = [&](std::string_view name, std::string_view value) {
        // An empty value leaves no blank at the end of the line: "directory =".
        std::string text = std::string(name) + (value.empty() ? " =" : " = " + std::string(value));
        if (text.size() > MaxSettingsLineChars) text = std::string(name) + "=" + std::string(value);
        line(text);
    };
    auto setting = [&](const std::string& key, std::string_view what, std::string_view name,
                       const std::string& value) {
        line(what);
        // A setting without an entry here came from neither the file nor the command line, and
        // gets no note on its source.
        if (const auto found = read.origins.find(key); found != read.origins.end()) {
            if (found->second.from == SettingOrigin::From::CommandLine) {
                line("# (from the command line)");
            } else if (found->second.from == SettingOrigin::From::File) {
                line("# (from the settings file, line " + std::to_string(found->second.line) + ")");
            }
        }
        assignment(name, value);
    };

    line("# Vormlin's settings, as now in force. Lines starting with # are comments.");
    if (read.path.empty()) {
        line("# There is no place for a settings file: neither XDG_CONFIG_HOME nor HOME is set.");
    } else {
        line("# The settings file: " + read.path +
             (read.fileRead ? "" : " (not there: these are the defaults)"));
    }
    line("# The command line's --scale, --fullscreen and --square-pixels go over it.");
    line("# Save this text there and edit it; a line that cannot be understood");
    line("# is reported with its number and the setting keeps its default.");
    line("");
    line("[window]");
    setting("window.scale", "# The window's first size: N times 320x240, N from 1 to 16.", "scale",
            std::to_string(s.scale));
    setting("window.fullscreen", "# Start in full screen: yes or no.", "fullscreen", YesNo(s.fullscreen));
    setting("window.pixels",
            "# The pixels' shape: 4:3 (stretched to the screens the game was made for) or square.", "pixels",
            std::string(ShapeName(s.pixels)));
    setting("window.integer-scaling", "# Whole scaling factors only, with black borders around: yes or no.",
            "integer-scaling", YesNo(s.integerScaling));
    setting("window.renderer", "# How the window draws: auto, software or accelerated.", "renderer",
            std::string(RendererName(s.renderer)));
    line("");
    line("[sound]");
    setting("sound.volume", "# The speaker's volume, 0 (silent, the game's timing kept) to 100.", "volume",
            std::to_string(s.volume));
    line("");
    line("[screenshots]");
    setting("screenshots.directory", "# Where screenshots are saved; empty: the directory the game plays in.",
            "directory", s.screenshotDir);
    setting("screenshots.upscaled-copy",
            "# Also save a 1280x960 copy in the 4:3 shape, right in any viewer: yes or no.", "upscaled-copy",
            YesNo(s.screenshotUpscaled));
    line("");
    line("[keys]");
    line("# Extra keys that type one of the game's keys: HOST KEY = GAME KEY. A host key");
    line("# is named as SDL names it (Up, Keypad 8, Return, F5), after Ctrl+, Alt+ or");
    line("# Shift+ if wanted; a game key is one character (w, R) or SPACE, ENTER, ESC,");
    line("# BACKSPACE, TAB, UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN, INS, DEL, F1-F12.");
    line("# None by default: the game reads the arrow keys as keys of their own.");
    line("# To walk with the arrows and the keypad, take the # off these lines:");
    line("# Up = w");
    line("# Left = a");
    line("# Down = s");
    line("# Right = d");
    line("# Keypad 8 = w");
    line("# Keypad 4 = a");
    line("# Keypad 2 = s");
    line("# Keypad 6 = d");
    line("# Keypad Enter = SPACE");
    // These stand without the # of the examples above, so they take effect when the text is read.
    for (const KeyBinding& binding : s.keys) assignment(binding.hostKey, NameOfGameKey(binding.gameKey));
    line("");
    line("[actions]");
    line("# The window's own keys, which never reach the game: ACTION = KEY, KEY, ...");
    line("# (none: no key). For example: volume-up = Ctrl+Up, volume-down = Ctrl+Down.");
    for (const ActionEntry& entry : Actions) {
        std::string keys;
        // The same list without blanks. A list read as "A,B,C" has 5 characters and would be
        // printed as "A, B, C" with 7, which could take a line that was just short enough past the
        // limit.
        std::string compactKeys;
        for (const ActionBinding& binding : s.actions) {
            if (binding.action != entry.action) continue;
            if (!keys.empty()) keys += ", ";
            if (!compactKeys.empty()) compactKeys += ",";
            keys += binding.hostKey;
            compactKeys += binding.hostKey;
        }
        line("# " + std::string(entry.what));
        // The 3 is the length of " = ". If the compact list is still too long, assignment drops
        // the blanks around the equals sign as well.
        if (entry.name.size() + 3 + keys.size() > MaxSettingsLineChars) keys = compactKeys;
        // An action without keys is still printed, as "none": leaving it out would bring its
        // default keys back at the next reading.
        assignment(entry.name, keys.empty() ? "none" : keys);
    }
    line("");
    line("[gamepad]");
    line("# A gamepad's controls: CONTROL = GAME KEY (none: nothing). The controls are");
    line("# a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder,");
    line("# rightshoulder, dpup, dpdown, dpleft, dpright, misc1, paddle1-paddle4,");
    line("# touchpad, and the left stick's stick-up, stick-down, stick-left, stick-right.");
    for (const PadBinding& binding : s.gamepad) assignment(binding.control, NameOfGameKey(binding.gameKey));
    // A control taken off its default binding stays off when the template is read again.
    for (const PadBinding& standard : Settings::DefaultPadBindings()) {
        const bool bound = std::any_of(s.gamepad.begin(), s.gamepad.end(), [&](const PadBinding& binding) {
            return binding.control == standard.control;
        });
        if (!bound) assignment(standard.control, "none");
    }
    return out;
}

// The options panel shows these words and hands them back as changes; they come from the functions
// the template uses, so the parser knows them.
std::string SettingWord(bool yes) { return YesNo(yes); }
std::string SettingWord(PixelShape shape) { return std::string(ShapeName(shape)); }
std::string SettingWord(Renderer renderer) { return std::string(RendererName(renderer)); }

}  // namespace host::common::program
