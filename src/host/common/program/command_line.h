#pragma once
// The program's command line. Words beginning with "--" are the host's options
// (the window, headless runs, recording, the level checker); every other word
// belongs to the game and is joined with single blanks into the command text in
// which the game looks for its own switches ("/NOSOUND", "/NOLOGO", "/LI:").
// Pure parsing: nothing here touches files, directories or the screen.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/virtual_clock.h"
#include "host/common/program/result.h"

namespace host::common::inline program {

constexpr int DefaultWindowScale = 3;
constexpr int MaxWindowScale = 16;

struct CommandLine {
    bool headless = false;
    std::string scriptPath;
    std::int32_t startHundredths = console::NoonHundredths;  // --clock
    bool clockGiven = false;                                 // --clock was on the command line
    std::string gameDir;                                     // empty: stay where the program was started
    bool userDir = false;
    std::string wavPath;  // empty: no recording
    int scale = DefaultWindowScale;
    bool scaleGiven = false;  // --scale was on the command line (it goes over the settings file)
    bool fullscreen = false;
    bool squarePixels = false;
    std::string recordPath;     // window: write the game as a key script; empty: no recording
    std::string replayPath;     // window: play this key script back; empty: the player plays
    bool terminal = false;      // play in the terminal
    bool terminalBell = false;  // in the terminal: the bell rings for each sound effect
    bool check = false;
    std::vector<std::string> checkFiles;
    std::string solutionPath;
    std::optional<double> checkSeconds;  // the whole check's time; unset: the checker's own default
    bool par = false;                    // with --check: the table of every level's fewest moves
    bool fixLineEnds = false;            // with --check: save files whose lines end in LF alone with CR LF
    bool printConfig = false;            // print the settings in force as a template
    bool edit = false;                   // the level editor instead of the game
    std::string editTarget;              // with --edit: an index or a level file; empty: the game's index
    int practiceLevel = 0;               // --practice: the level played on its own; 0: the game
    std::string exportLinkIndex;         // print the link that carries this index's level set
    std::string pageUrl;                 // with --export-link: the page's address, for the whole link
    bool help = false;
    bool version = false;
    // The game's words, joined with single blanks.
    std::string commandText;
};

// `args` are the words after the program's name. Failed, with one line on
// what is wrong, for a command line the program does not take.
ResultOf<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// A number of seconds above 0, such as "600" or "2.5"; nothing for any other text.
std::optional<double> ParseSeconds(const std::string& text);

// "HH:MM:SS.cc" (the hundredths may be left out) as hundredths since midnight.
std::optional<std::int32_t> ParseClockTime(std::string_view text);

// The usage text, several lines, each ending in a line end.
std::string UsageText();

// --help and --version: prints the usage or the version on standard output
// and says true; false for any other command line.
bool AnsweredAtOnce(const CommandLine& options);

// A path typed on the command line, meant from where the program was started
// (`startDir`), also once it has changed into the game's directory.
std::string FromStartDir(const std::filesystem::path& startDir, const std::string& path);

}  // namespace host::common::program
