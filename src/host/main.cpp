// The vormlin program: its table of hosts (a window, the terminal, or a
// headless run with its virtual clock and key script), the operating system's
// side (the arguments, the program's own path, the player's places) and its
// own answers (the settings template, the level checker, the player's own game
// directory), handed to the program driver (host/common/driver/program_driver.h),
// which reads the options, goes into the game's directory, makes the host
// chosen, runs the game or the editor and reports every problem.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "checker/level_checker.h"
#include "console/console.h"
#include "console/host.h"
#include "frontend/program.h"
#include "frontend/startup.h"
#include "host/common/driver/program_driver.h"
#include "host/common/levels/level_link.h"
#include "host/common/program/command_line.h"
#include "host/common/program/exit_status.h"
#include "host/common/program/path_text.h"
#include "host/common/program/report.h"
#include "host/common/program/result.h"
#include "host/common/program/settings.h"
#include "host/common/screen/text_mirror.h"
#include "host/common/script/script.h"
#include "host/common/system/own_files.h"
#include "host/common/system/user_dir.h"
#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "host/sdl/window_module.h"
#ifdef _WIN32
#include "host/common/system/windows_game_files.h"
#include "host/common/system/windows_program.h"
#include "host/common/system/windows_user_dir.h"
#else
#include "host/common/system/posix_game_files.h"
#include "host/terminal/terminal_host.h"
#endif

namespace {

namespace common = host::common;
using common::ExitStatus;
using common::Result;

// --- The operating system's side: the arguments, the program's own path, the
// player's places, the game's files (and on POSIX whether a display is named) ---
#ifdef _WIN32
using SystemGameFiles = common::WindowsGameFiles;

std::vector<std::string> ProgramArguments(int, char**) {
    common::ConnectToStartingConsole();
    return common::WindowsProgramArguments();
}

std::string ExecutablePath(const char*) { return common::WindowsExecutablePath(); }

common::ResultOf<std::string> UserGameDirPath() { return common::WindowsUserGameDirPath(); }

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

common::ResultOf<std::string> UserGameDirPath() {
    return common::UserGameDirPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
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

// Goes into the directory the game plays in: --game-dir, or the player's own,
// set up on first use.
Result EnterWhereTheGamePlays(const common::CommandLine& options, const char* argv0) {
    if (!options.gameDir.empty()) return common::EnterGameDir(options.gameDir);
    if (!options.userDir) return Result::Done();
    const common::ResultOf<std::string> where = UserGameDirPath();
    if (!where.Ok()) return where.Failure();
    const std::string bundled = BundledDataDir(argv0);
    std::vector<std::string> warnings;
    const Result prepared = common::PrepareUserGameDir(where.Value(), bundled, warnings);
    for (const std::string& warning : warnings) common::Report(warning);
    if (!prepared.Ok()) return prepared;
    return common::EnterGameDir(where.Value());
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

using common::HostChoice;
using common::HostSetup;
using common::MadeHost;
using common::ReadAndReportSettings;

Result PrepareWindow(HostSetup& setup) {
    ReadAndReportSettings(setup);
    if (setup.replayPath.empty()) return Result::Done();
    return common::LoadWholeScript(setup, setup.replayPath, setup.options.replayPath);
}

// The window module (window_module.h) is loaded only for the window or the
// terminal's speaker, so that no other run loads SDL and what it needs. It is
// looked for beside the program, then in the program's private library
// directory; it stays loaded to the end of the run. Gives the entry point
// `entry`, or fails with what is wrong.
common::ResultOf<void*> WindowModuleEntry(const std::string& executablePath, const char* entry) {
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
        return Result::Failed(std::string("its module ") + host::sdl::WindowModuleFileName +
                              " is not installed (looked for " + common::PathText(candidates[1]) + ")");
    }
    void* module = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    void* address = module != nullptr ? ::dlsym(module, entry) : nullptr;
    if (address != nullptr) return address;
    const char* reason = ::dlerror();
    return Result::Failed(reason != nullptr ? reason : common::PathText(*found));
}

host::sdl::OpenWindowHostFunction LoadWindowModule(const std::string& executablePath) {
    const common::ResultOf<void*> entry = WindowModuleEntry(executablePath, host::sdl::OpenWindowHostEntry);
    if (!entry.Ok()) {
        common::Report("cannot open the window: " + entry.Failure().Text());
        return nullptr;
    }
    return reinterpret_cast<host::sdl::OpenWindowHostFunction>(entry.Value());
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
    host::sdl::SdlOptions windowOptions;
    windowOptions.settings = setup.settings.settings;
    // The window takes its screenshot directory resolved, the game playing in a directory of its own.
    windowOptions.settings.screenshotDir =
        ScreenshotDir(setup.startDir, setup.settings.settings.screenshotDir);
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
        windowOptions.captureDir = windowOptions.settings.screenshotDir;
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
        const common::ResultOf<void*> entry =
            WindowModuleEntry(ExecutablePath(nullptr), host::sdl::OpenSpeakerEntry);
        if (!entry.Ok()) {
            common::Report("no sound: " + entry.Failure().Text() + "; the game plays on silently");
        } else {
            const auto open = reinterpret_cast<host::sdl::OpenSpeakerFunction>(entry.Value());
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
    host::headless::HeadlessChoice,
    // A recording or a replay is for the window, so it never falls back to the terminal.
    {"terminal",
     [](const common::CommandLine& options) {
         return options.terminal ||
                (options.recordPath.empty() && options.replayPath.empty() && TerminalByDefault());
     },
     PrepareTerminal, MakeTerminal, true},
    {"window", [](const common::CommandLine&) { return true; }, PrepareWindow, MakeWindow, true},
};

}  // namespace

int main(int argc, char** argv) {
    SystemGameFiles gameFiles;
    common::Program program{Hosts, gameFiles};
    program.settingsPath = SettingsFilePath();
    program.guardsOwnFiles = true;
    program.answersItself = [&gameFiles](const common::CommandLine& options) -> std::optional<int> {
        if (options.printConfig) {
            const common::SettingsRead settings = common::ReadSettings(options, SettingsFilePath());
            for (const std::string& warning : settings.warnings) common::Report(warning);
            std::fputs(common::SettingsTemplate(settings).c_str(), stdout);
            return common::StatusCode(ExitStatus::Success);
        }
        if (!options.exportLinkIndex.empty()) {
            std::string link;
            if (!common::ReportIfFailed(
                    common::ExportLink(gameFiles, options.exportLinkIndex, options.pageUrl, link)))
                return common::StatusCode(ExitStatus::SetupFailure);
            std::printf("%s\n", link.c_str());
            return common::StatusCode(ExitStatus::Success);
        }
        if (options.check) {
            if (common::ReplacesAnOwnFile(common::OwnFilesHere(gameFiles, options, SettingsFilePath()),
                                          "the solution script", options.solutionPath, options.solutionPath))
                return common::StatusCode(ExitStatus::UsageError);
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
        // A game is played: a score table that cannot be saved is said.
        gameFiles.OnFailure(common::SaveFailureReporter());
        return std::nullopt;
    };
    program.enterGameDir = [argv0 = argv[0]](const common::CommandLine& options) {
        return EnterWhereTheGamePlays(options, argv0);
    };
    program.filesOpened = [&gameFiles] { return gameFiles.FilesOpened(); };
    return common::DriveProgram(ProgramArguments(argc, argv), program);
}
