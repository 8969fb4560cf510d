#pragma once
// The one driver of a program that runs the game: the vormlin program, the
// page's and the null host's each hand it their table of hosts and their own
// few answers. It reads the command line, reports a bad one, goes into the
// directory the game plays in, makes the first host of the table that the
// command line asks for, runs the game on one console, and at the end writes
// the text screen the game ended on to standard output. Every problem is
// reported (report.h) and ends the program with a named status
// (exit_status.h). It knows no host: the table brings them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/game_files.h"
#include "console/host.h"
#include "host/common/program/command_line.h"
#include "host/common/program/result.h"
#include "host/common/program/settings.h"
#include "host/common/screen/text_mirror.h"
#include "host/common/script/script.h"
#include "host/common/system/own_files.h"

namespace host::common::inline driver {

// What the hosts are made from.
struct HostSetup {
    const CommandLine& options;
    SettingsRead settings;  // the window's and the terminal's: read by their preparation
    std::string startDir;
    std::string scriptPath;  // from where the program was started
    std::string wavPath;
    console::GameFiles& files;
    Script script;           // read by the headless host's or the replay's preparation
    std::string recordPath;  // from where the program was started
    std::string replayPath;  // from where the program was started
    std::string settingsPath;  // the settings file, for the hosts that read it
    // The game's own files where it plays: no capture of the run replaces them.
    const OwnFiles* ownFiles = nullptr;
};

struct MadeHost {
    std::unique_ptr<console::Host> host;  // empty: the host could not start (it said why)
    // Called once the game is over and before the text mirror is written.
    std::function<void()> finishRun = [] {};
    // After finishRun: whether the run wrote everything it was to write (it
    // said what it could not). Empty: nothing to check.
    std::function<bool()> outputsWritten = nullptr;
};

// One row of a program's table of hosts.
struct HostChoice {
    const char* name;
    // Whether the command line asks for this host; the first row that does is
    // made, and the last row takes every command line no other row claims.
    bool (*applies)(const CommandLine& options);
    // Before anything else happens (no directory entered yet): reads and checks
    // what the host needs. A failure is a usage error.
    Result (*prepare)(HostSetup& setup);
    // Once the game's directory is entered.
    MadeHost (*make)(HostSetup& setup);
    // A player's host: when the game ends at once for want of its level
    // index, and no game directory was named, one line on standard error
    // tells where the program looked and what was probably meant.
    bool tellsOfAMissingIndex;
};

// What a program gives the driver besides its hosts.
struct Program {
    Program(std::span<const HostChoice> hostTable, console::GameFiles& gameFiles)
        : hosts(hostTable), files(gameFiles) {}

    std::span<const HostChoice> hosts;
    console::GameFiles& files;
    // The program's own answers, before any host is chosen (the settings
    // template, the level checker, an option the program does not take): the
    // exit status, or nothing to go on. Empty: none.
    std::function<std::optional<int>(const CommandLine& options)> answersItself;
    // Goes into the directory the game plays in. Empty: --game-dir only.
    std::function<Result(const CommandLine& options)> enterGameDir;
    // How many game files the run opened. Empty: not told.
    std::function<std::uint64_t()> filesOpened;
    // How the text mirror is written; unset: with colours when standard
    // output is a terminal.
    std::optional<MirrorColours> mirrorColours;
    // The settings file; empty: the POSIX one (SettingsFilePath).
    std::string settingsPath;
    // Whether no output the player names (the sound recording, the recording)
    // may replace one of the game's own files where it plays, nor a capture.
    bool guardsOwnFiles = false;
};

// Runs the program on `args`, the words after the program's name; returns its exit status.
int DriveProgram(const std::vector<std::string>& args, const Program& program);
// The same on main's arguments.
int DriveProgram(int argc, char** argv, const Program& program);

// Reads the whole key script at `path` (`shownPath` for messages) into the setup.
Result LoadWholeScript(HostSetup& setup, const std::string& path, const std::string& shownPath);

// The settings file at `path` (empty: the POSIX one), then the command line
// over it. Problems in the file are warnings: the run goes on with the defaults.
SettingsRead ReadSettings(const CommandLine& options, const std::string& path);

// The game's own files in the current directory and the settings file at `settingsPath`.
OwnFiles OwnFilesHere(console::GameFiles& files, const CommandLine& options, const std::string& settingsPath);

// Whether the output `path` that the player named as `shown` would replace
// one of the game's own files; it says so.
bool ReplacesAnOwnFile(const OwnFiles& own, const std::string& what, const std::string& shown,
                       const std::string& path);

// A host's preparation that takes the settings: read, their warnings on the
// normal screen (before a terminal is taken).
void ReadAndReportSettings(HostSetup& setup);

}  // namespace host::common::driver
