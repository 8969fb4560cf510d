// The vormlin program: reads the host's options, goes into the directory the
// game plays in, makes the host chosen from the table of hosts (a window, the
// terminal, or a headless run with its virtual clock and key script), runs the
// game on one console, and at the end shows the text screen on standard output
// when the game ended on it. Every problem is reported in one place (report.h)
// and ends the program with a named status (exit_status.h).

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "checker/level_checker.h"
#include "console/console.h"
#include "console/host.h"
#include "editor/editor.h"
#include "frontend/program.h"
#include "frontend/startup.h"
#include "host/common/command_line.h"
#include "host/common/exit_status.h"
#include "host/common/level_link.h"
#include "host/common/own_files.h"
#include "host/common/path_text.h"
#include "host/common/report.h"
#include "host/common/result.h"
#include "host/common/script.h"
#include "host/common/settings.h"
#include "host/common/text_mirror.h"
#include "host/common/user_dir.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window_module.h"
#ifdef _WIN32
#include "host/common/windows_game_files.h"
#include "host/common/windows_program.h"
#include "host/common/windows_user_dir.h"
#else
#include "host/common/posix_game_files.h"
#include "host/terminal/terminal_host.h"
#endif

namespace {

namespace common = host::common;
using common::ExitStatus;
using common::Result;

int Status(ExitStatus status) { return common::StatusCode(status); }

int UsageError(const std::string& message) {
    common::Report(message);
    std::fputs(common::UsageText().c_str(), stderr);
    return Status(ExitStatus::UsageError);
}

// --- The operating system's side: the arguments, the program's own path, the
// player's places, the game's files (and on POSIX whether a display is named) ---
#ifdef _WIN32
using SystemGameFiles = common::WindowsGameFiles;

std::vector<std::string> ProgramArguments(int, char**) {
    common::ConnectToStartingConsole();
    return common::WindowsProgramArguments();
}

std::string ExecutablePath(const char*) { return common::WindowsExecutablePath(); }

Result UserGameDirPath(std::string& where) { return common::WindowsUserGameDirPath(where); }

std::string BundledDataDir(const char* argv0) {
    return common::WindowsBundledDataDir(ExecutablePath(argv0), VORMLIN_SOURCE_DATA_DIR);
}

std::string SettingsFilePath() { return common::WindowsSettingsFilePath(); }
#else
using SystemGameFiles = common::PosixGameFiles;

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::string ExecutablePath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.string();
    return argv0 != nullptr ? argv0 : "";
}

Result UserGameDirPath(std::string& where) {
    return common::UserGameDirPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), where);
}

std::string BundledDataDir(const char* argv0) {
    return common::BundledDataDir(ExecutablePath(argv0), VORMLIN_INSTALL_PREFIX, VORMLIN_INSTALL_DATA_DIR,
                                  VORMLIN_SOURCE_DATA_DIR);
}

std::string SettingsFilePath() {
    return common::SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool DisplayNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }
#endif

// Makes sure the recording can be written before anything starts, so a bad
// --wav path is reported at once rather than after a whole run.
bool CanCreate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// Goes into the directory the game plays in: --game-dir, or the player's own,
// set up on first use.
Result EnterWhereTheGamePlays(const common::CommandLine& options, const char* argv0) {
    if (!options.gameDir.empty()) return common::EnterGameDir(options.gameDir);
    if (!options.userDir) return Result::Done();
    std::string where;
    if (const Result found = UserGameDirPath(where); !found.Ok()) return found;
    const std::string bundled = BundledDataDir(argv0);
    std::vector<std::string> warnings;
    const Result prepared = common::PrepareUserGameDir(where, bundled, warnings);
    for (const std::string& warning : warnings) common::Report(warning);
    if (!prepared.Ok()) return prepared;
    return common::EnterGameDir(where);
}

// A stream that writes straight through to a C stream, as the standard
// streams do while they keep step with C's. The check's findings go out
// through two of these, so that no other run sets up the standard streams
// and the locale they bring with them.
class CStreamBuffer : public std::streambuf {
public:
    explicit CStreamBuffer(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        return std::fputc(ch, file_) == EOF ? traits_type::eof() : ch;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        return static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE* file_ = nullptr;
};

// --- The hosts ---

// What the hosts are made from.
struct HostSetup {
    const common::CommandLine& options;
    common::SettingsRead settings;  // the window's and the terminal's: read by their preparation
    std::string startDir;
    std::string scriptPath;  // from where the program was started
    std::string wavPath;
    console::GameFiles& files;
    host::common::ScriptResult script;  // read by the headless host's or the replay's preparation
    std::string recordPath;             // from where the program was started
    std::string replayPath;             // from where the program was started
    // The game's own files where it plays: no capture of the run replaces them.
    const common::OwnFiles* ownFiles = nullptr;
};

struct MadeHost {
    std::unique_ptr<console::Host> host;  // empty: the host could not start (it said why)
    // Called once the game is over and before the text mirror is written.
    std::function<void()> finishRun;
    // After finishRun: whether the run wrote everything it was to write (it
    // said what it could not). Empty: nothing to check.
    std::function<bool()> outputsWritten = nullptr;
};

struct HostChoice {
    const char* name;
    // Whether the command line asks for this host; the first that applies is made.
    bool (*applies)(const common::CommandLine& options);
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

// The whole script is read and checked before anything else happens.
Result LoadWholeScript(HostSetup& setup, const std::string& path, const std::string& shownPath) {
    setup.script = host::common::LoadScript(path);
    if (setup.script.ok) return Result::Done();
    const std::string where =
        setup.script.errorLine > 0 ? shownPath + ":" + std::to_string(setup.script.errorLine) : shownPath;
    return Result::Failed(where + ": error: " + setup.script.error);
}

Result PrepareHeadless(HostSetup& setup) {
    return LoadWholeScript(setup, setup.scriptPath, setup.options.scriptPath);
}

MadeHost MakeHeadless(HostSetup& setup) {
    host::headless::HeadlessOptions headlessOptions;
    headlessOptions.startHundredths = setup.options.startHundredths;
    headlessOptions.scriptName = setup.options.scriptPath;
    headlessOptions.captureDir = setup.startDir;
    headlessOptions.ownFiles = setup.ownFiles;
    headlessOptions.wavPath = setup.wavPath;
    auto made =
        std::make_unique<host::headless::HeadlessHost>(std::move(setup.script), headlessOptions, setup.files);
    host::headless::HeadlessHost* headless = made.get();
    return MadeHost{std::move(made), [headless] { headless->FinishRecording(); },
                    [headless] { return headless->OutputsOk(); }};
}

// The settings file, then the command line over it. Problems in the file are
// warnings: the run goes on with the defaults.
common::SettingsRead ReadSettings(const common::CommandLine& options) {
    common::SettingsRead read;
    read.path = SettingsFilePath();
    common::ReadSettingsFile(read);
    common::ApplyCommandLine(options, read);
    return read;
}

// The settings' warnings go to the normal screen, before a terminal is taken.
void ReadAndReportSettings(HostSetup& setup) {
    setup.settings = ReadSettings(setup.options);
    for (const std::string& warning : setup.settings.warnings) common::Report(warning);
}

Result PrepareWindow(HostSetup& setup) {
    ReadAndReportSettings(setup);
    if (setup.replayPath.empty()) return Result::Done();
    return LoadWholeScript(setup, setup.replayPath, setup.options.replayPath);
}

// The window module (window_module.h) is loaded only for the window or the
// terminal's speaker, so that no other run loads SDL and what it needs. It is
// looked for beside the program, then in the program's private library
// directory; it stays loaded to the end of the run. Returns the entry point
// `entry`, or nullptr with `why` telling what is wrong.
void* WindowModuleEntry(const std::string& executablePath, const char* entry, std::string& why) {
    const std::filesystem::path programDir = std::filesystem::path(executablePath).parent_path();
    const std::filesystem::path candidates[] = {
        programDir / host::sdl::WindowModuleFileName,
        (programDir / VORMLIN_MODULE_DIR_FROM_PROGRAM / host::sdl::WindowModuleFileName).lexically_normal(),
    };
    std::error_code error;
    const std::filesystem::path* found = nullptr;
    for (const std::filesystem::path& candidate : candidates) {
        if (std::filesystem::exists(candidate, error)) {
            found = &candidate;
            break;
        }
    }
    if (found == nullptr) {
        why = std::string("its module ") + host::sdl::WindowModuleFileName +
              " is not installed (looked for " + common::PathText(candidates[1]) + ")";
        return nullptr;
    }
    void* module = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    void* address = module != nullptr ? ::dlsym(module, entry) : nullptr;
    if (address == nullptr) {
        const char* reason = ::dlerror();
        why = reason != nullptr ? reason : common::PathText(*found);
    }
    return address;
}

host::sdl::OpenWindowHostFunction LoadWindowModule(const std::string& executablePath) {
    std::string why;
    void* entry = WindowModuleEntry(executablePath, host::sdl::OpenWindowHostEntry, why);
    if (entry == nullptr) common::Report("cannot open the window: " + why);
    return reinterpret_cast<host::sdl::OpenWindowHostFunction>(entry);
}

// The screenshot directory of the settings: "~/" is the home directory, and a
// relative one is meant from where the program was started. Empty: the
// directory the game plays in.
std::string ScreenshotDir(const std::string& startDir, const std::string& dir) {
    if (dir.empty()) return dir;
    if (dir == "~" || dir.compare(0, 2, "~/") == 0) {
        const char* home = std::getenv("HOME");
        if (home != nullptr && home[0] != '\0') return std::string(home) + dir.substr(1);
    }
    return common::FromStartDir(startDir, dir);
}

MadeHost MakeWindow(HostSetup& setup) {
    const host::sdl::OpenWindowHostFunction open = LoadWindowModule(ExecutablePath(nullptr));
    if (open == nullptr) return MadeHost{};
    const common::Settings& settings = setup.settings.settings;
    host::sdl::SdlOptions windowOptions;
    windowOptions.scale = settings.scale;
    windowOptions.fullscreen = settings.fullscreen;
    windowOptions.squarePixels = settings.pixels == common::PixelShape::Square;
    windowOptions.integerScaling = settings.integerScaling;
    windowOptions.renderer = settings.renderer;
    windowOptions.volume = settings.volume;
    windowOptions.screenshotDir = ScreenshotDir(setup.startDir, settings.screenshotDir);
    windowOptions.screenshotUpscaled = settings.screenshotUpscaled;
    windowOptions.keys = settings.keys;
    windowOptions.actions = settings.actions;
    windowOptions.gamepad = settings.gamepad;
    windowOptions.settingsName = setup.settings.path;
    windowOptions.settingsPath = setup.settings.path;
    windowOptions.wavPath = setup.wavPath;
    windowOptions.recordPath = setup.recordPath;
    windowOptions.recordShownPath = setup.options.recordPath;
    windowOptions.commandText = setup.options.commandText;
    windowOptions.pointer = setup.options.edit;
    if (!setup.replayPath.empty()) {
        windowOptions.replay = &setup.script.commands;
        windowOptions.replayName = setup.options.replayPath;
        // Captures from someone else's script go where the player's screenshots go.
        windowOptions.captureDir = windowOptions.screenshotDir;
        windowOptions.ownFiles = setup.ownFiles;
        // A replay starts at the clock it was recorded at, unless told otherwise.
        windowOptions.startHundredths =
            setup.options.clockGiven ? setup.options.startHundredths
                                     : setup.script.recordedClock.value_or(setup.options.startHundredths);
    }
    // With the game's /NOSOUND no sound is ever played: no device is opened.
    windowOptions.sound =
        frontend::SearchSwitches(frontend::MakeCommandText(setup.options.commandText)).soundOn != 0;
    std::unique_ptr<console::Host> made(open(windowOptions, setup.files));
    if (!made) return MadeHost{};
    // The window closes and its recording ends when the host goes, after the console.
    return MadeHost{std::move(made), [] {}};
}

// --- The terminal ---
#ifdef _WIN32
// The game plays in its window on Windows; a console is no terminal for it.
bool TerminalByDefault() { return false; }

Result PrepareTerminal(HostSetup&) {
    return Result::Failed("--terminal: the game does not play in a Windows console; it plays in its window");
}

MadeHost MakeTerminal(HostSetup&) { return MadeHost{}; }
#else
Result PrepareTerminal(HostSetup& setup) {
    ReadAndReportSettings(setup);
    return Result::Done();
}

// Without a display, a program started in a terminal plays there.
bool TerminalByDefault() { return !DisplayNamed() && host::terminal::TerminalDevice::BothAreTerminals(); }

MadeHost MakeTerminal(HostSetup& setup) {
    if (!setup.options.terminal) {
        common::Report(
            "no display, so the game plays in this terminal; start it where DISPLAY is set for the window");
    }
    host::terminal::TerminalOptions terminalOptions;
    terminalOptions.depth = host::terminal::DetectColourDepth(std::getenv("TERM"), std::getenv("COLORTERM"),
                                                              std::getenv("NO_COLOR"));
    terminalOptions.bell = setup.options.terminalBell;
    // Only the editor takes the pointer; the game leaves the terminal's own selection alone.
    terminalOptions.pointer = setup.options.edit;
    terminalOptions.wavPath = setup.wavPath;
    terminalOptions.settings = setup.settings.settings;
    terminalOptions.settingsPath = setup.settings.path;
    // The tones sound on the window module's speaker, unless the bell rings
    // for them or the game's /NOSOUND keeps them silent (then no device is
    // opened). Without the module or a device the game plays on silently.
    const bool sound =
        frontend::SearchSwitches(frontend::MakeCommandText(setup.options.commandText)).soundOn != 0;
    if (sound && !setup.options.terminalBell) {
        std::string why;
        void* entry = WindowModuleEntry(ExecutablePath(nullptr), host::sdl::OpenSpeakerEntry, why);
        if (entry == nullptr) {
            common::Report("no sound: " + why + "; the game plays on silently");
        } else {
            const auto open = reinterpret_cast<host::sdl::OpenSpeakerFunction>(entry);
            const int volume = setup.settings.settings.volume;
            terminalOptions.openSpeaker = [open, volume](const common::ToneClock& clock) {
                std::unique_ptr<common::Speaker> speaker(open(clock));
                if (speaker) speaker->SetVolume(volume);
                return speaker;
            };
        }
    }
    auto made = std::make_unique<host::terminal::TerminalHost>(std::move(terminalOptions), setup.files);
    if (!made->Ready()) return MadeHost{};
    host::terminal::TerminalHost* terminal = made.get();
    // The terminal is given back before the text screen is written to it.
    return MadeHost{std::move(made), [terminal] { terminal->Finish(); },
                    [terminal] { return terminal->Finish(); }};
}
#endif

constexpr HostChoice Hosts[] = {
    {"headless", [](const common::CommandLine& options) { return options.headless; }, PrepareHeadless,
     MakeHeadless, false},
    // A recording or a replay is for the window, so it never falls back to the terminal.
    {"terminal",
     [](const common::CommandLine& options) {
         return options.terminal ||
                (options.recordPath.empty() && options.replayPath.empty() && TerminalByDefault());
     },
     PrepareTerminal, MakeTerminal, true},
    {"window", [](const common::CommandLine&) { return true; }, PrepareWindow, MakeWindow, true},
};

// Where the program looked for the level index the game did not find, and
// the options that were probably meant.
void TellOfAMissingIndex(const common::CommandLine& options, const std::filesystem::path& startDir) {
    const std::string index =
        frontend::SearchSwitches(frontend::MakeCommandText(options.commandText)).levelIndexFile;
    common::Report("found no level index" + (index.empty() ? std::string() : " '" + index + "'") + " in " +
                   common::PathText(startDir) +
                   "; --user-dir plays the bundled levels in your own game directory, --game-dir DIR "
                   "the levels in DIR");
}

// The game's own files in the current directory and the settings file.
common::OwnFiles OwnFilesHere(console::GameFiles& files, const common::CommandLine& options) {
    common::OwnFiles own;
    own.AddGameDirectory(
        files, frontend::SearchSwitches(frontend::MakeCommandText(options.commandText)).levelIndexFile);
    own.Add(files, common::SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
    return own;
}

// Whether the output `path` that the player named as `shown` would replace
// one of the game's own files; it says so.
bool ReplacesAnOwnFile(const common::OwnFiles& own, const std::string& what, const std::string& shown,
                       const std::string& path) {
    if (path.empty()) return false;
    const std::string replaced = own.Replaced(path);
    if (replaced.empty()) return false;
    common::Report(what + " '" + shown + "' would replace the game's own file '" + replaced +
                   "'; name another file");
    return true;
}

const HostChoice& ChooseHost(const common::CommandLine& options) {
    for (const HostChoice& choice : Hosts) {
        if (choice.applies(options)) return choice;
    }
    return Hosts[std::size(Hosts) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    const common::CommandLineResult parsed = common::ParseCommandLine(args);
    if (!parsed.options) return UsageError(parsed.error);
    const common::CommandLine& options = *parsed.options;

    if (common::AnsweredAtOnce(options)) return Status(ExitStatus::Success);
    if (options.printConfig) {
        const common::SettingsRead settings = ReadSettings(options);
        for (const std::string& warning : settings.warnings) common::Report(warning);
        std::fputs(common::SettingsTemplate(settings).c_str(), stdout);
        return Status(ExitStatus::Success);
    }
    SystemGameFiles gameFiles;
    if (!options.exportLinkIndex.empty()) {
        std::string link;
        if (!common::ReportIfFailed(
                common::ExportLink(gameFiles, options.exportLinkIndex, options.pageUrl, link)))
            return Status(ExitStatus::SetupFailure);
        std::printf("%s\n", link.c_str());
        return Status(ExitStatus::Success);
    }
    if (options.check) {
        if (ReplacesAnOwnFile(OwnFilesHere(gameFiles, options), "the solution script", options.solutionPath,
                              options.solutionPath))
            return Status(ExitStatus::UsageError);
        // The level checker reads and reports; it never starts the game.
        checker::CheckOptions check;
        check.solutionPath = options.solutionPath;
        check.seconds = options.checkSeconds.value_or(checker::DefaultCheckSeconds);
        check.par = options.par;
        check.fixLineEnds = options.fixLineEnds;
        CStreamBuffer outBuffer(stdout);
        CStreamBuffer errBuffer(stderr);
        std::ostream out(&outBuffer);
        std::ostream err(&errBuffer);
        return checker::RunCheck(gameFiles, options.checkFiles, check, out, err);
    }

    gameFiles.OnFailure(common::SaveFailureReporter());

    std::error_code cwdError;
    const std::filesystem::path startDir = std::filesystem::current_path(cwdError);
    if (cwdError) {
        common::Report("cannot tell the current directory: " + cwdError.message());
        return Status(ExitStatus::SetupFailure);
    }
    HostSetup setup{options,
                    common::SettingsRead{},
                    common::PathText(startDir),
                    common::FromStartDir(startDir, options.scriptPath),
                    common::FromStartDir(startDir, options.wavPath),
                    gameFiles,
                    {},
                    common::FromStartDir(startDir, options.recordPath),
                    common::FromStartDir(startDir, options.replayPath)};
    const HostChoice& choice = ChooseHost(options);
    if (!common::ReportIfFailed(choice.prepare(setup))) return Status(ExitStatus::UsageError);

    if (!common::ReportIfFailed(EnterWhereTheGamePlays(options, argv[0])))
        return Status(ExitStatus::SetupFailure);
    const common::OwnFiles ownFiles = OwnFilesHere(gameFiles, options);
    setup.ownFiles = &ownFiles;
    if (ReplacesAnOwnFile(ownFiles, "the sound recording", options.wavPath, setup.wavPath) ||
        ReplacesAnOwnFile(ownFiles, "the recording", options.recordPath, setup.recordPath))
        return Status(ExitStatus::UsageError);
    if (!setup.wavPath.empty() && !CanCreate(setup.wavPath)) {
        common::Report("cannot write the sound recording '" + options.wavPath + "'");
        return Status(ExitStatus::SetupFailure);
    }
    if (!setup.recordPath.empty() && !CanCreate(setup.recordPath)) {
        common::Report("cannot write the recording '" + options.recordPath + "'");
        return Status(ExitStatus::SetupFailure);
    }

    MadeHost made = choice.make(setup);
    if (!made.host) return Status(ExitStatus::RuntimeFailure);

    int status = Status(ExitStatus::Success);
    bool endedByItself = false;
    {
        console::Console console(*made.host);
        try {
            status = options.edit ? editor::RunEditor(console, {options.editTarget, options.commandText})
                     : options.practiceLevel > 0
                         ? frontend::RunPractice(console, options.commandText, options.practiceLevel)
                         : frontend::RunProgram(console, options.commandText);
            endedByItself = true;
        } catch (const console::ProgramEnd& end) {
            status = end.status;
        }
        made.finishRun();
        if (made.outputsWritten && !made.outputsWritten() && status == Status(ExitStatus::Success))
            status = Status(ExitStatus::RuntimeFailure);
        if (endedByItself && console.Mode() == console::ScreenMode::TextMode) {
            common::WriteTextMirror(console, stdout);
        }
    }
    // The window closes and its recording ends here, after the console is gone.
    made.host.reset();
    // Once the host is gone, so the line stays where the player sees it.
    if (endedByItself && choice.tellsOfAMissingIndex && options.gameDir.empty() && !options.userDir &&
        gameFiles.FilesOpened() == 0)
        TellOfAMissingIndex(options, startDir);
    return status;
}
