// The vormlin program: reads the host's options, goes into the directory the
// game plays in, makes the host (a window, or a headless run with its virtual
// clock and key script), runs the game on one console, and at the end shows the
// text screen on standard output when the game ended on it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "checker/level_checker.h"
#include "console/host.h"
#include "frontend/program.h"
#include "host/common/command_line.h"
#include "host/common/text_mirror.h"
#include "host/common/user_dir.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/sdl/sdl_host.h"

namespace {

constexpr int UsageStatus = 2;

int UsageError(const std::string& message) {
    std::fprintf(stderr, "vormlin: %s\n%s", message.c_str(), host::UsageText().c_str());
    return UsageStatus;
}

int Failure(const std::string& message) {
    std::fprintf(stderr, "vormlin: %s\n", message.c_str());
    return UsageStatus;
}

// Paths typed on the command line are meant from where the program was
// started, also once it has changed into the game's directory.
std::string FromStartDir(const std::filesystem::path& startDir, const std::string& path) {
    if (path.empty()) return path;
    const std::filesystem::path given(path);
    if (given.is_absolute()) return path;
    return (startDir / given).lexically_normal().string();
}

std::string ExecutablePath(const char* argv0) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.string();
    return argv0 != nullptr ? argv0 : "";
}

// Makes sure the recording can be written before anything starts, so a bad
// --wav path is reported at once rather than after a whole run.
bool CanCreate(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const host::CommandLineResult parsed = host::ParseCommandLine(args);
    if (!parsed.options) return UsageError(parsed.error);
    const host::CommandLine& options = *parsed.options;

    if (options.help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("vormlin %s\n", VORMLIN_VERSION);
        return 0;
    }
    if (options.check) {
        // The level checker reads and reports; it never starts the game.
        checker::CheckOptions check;
        check.solutionPath = options.solutionPath;
        check.seconds = options.checkSeconds.value_or(checker::DefaultCheckSeconds);
        check.par = options.par;
        return checker::RunCheck(options.checkFiles, check, std::cout, std::cerr);
    }

    std::error_code cwdError;
    const std::filesystem::path startDir = std::filesystem::current_path(cwdError);
    if (cwdError) return Failure("cannot tell the current directory: " + cwdError.message());
    const std::string scriptPath = FromStartDir(startDir, options.scriptPath);
    const std::string wavPath = FromStartDir(startDir, options.wavPath);

    // The whole script is read and checked before anything else happens.
    host::ScriptResult script;
    if (options.headless) {
        script = host::LoadScript(scriptPath);
        if (!script.ok) {
            if (script.errorLine > 0) {
                std::fprintf(stderr, "vormlin: %s:%d: error: %s\n", options.scriptPath.c_str(),
                             script.errorLine, script.error.c_str());
            } else {
                std::fprintf(stderr, "vormlin: %s: error: %s\n", options.scriptPath.c_str(),
                             script.error.c_str());
            }
            return UsageStatus;
        }
    }

    if (!options.gameDir.empty()) {
        const host::DirResult entered = host::EnterGameDir(options.gameDir);
        if (!entered.ok) return Failure(entered.error);
    } else if (options.userDir) {
        const host::DirResult where =
            host::UserGameDirPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!where.ok) return Failure(where.error);
        const std::string bundled = host::BundledDataDir(ExecutablePath(argv[0]), VORMLIN_INSTALL_PREFIX,
                                                         VORMLIN_INSTALL_DATA_DIR, VORMLIN_SOURCE_DATA_DIR);
        const host::DirResult prepared = host::PrepareUserGameDir(where.path, bundled);
        if (!prepared.warnings.empty()) std::fprintf(stderr, "%s", prepared.warnings.c_str());
        if (!prepared.ok) return Failure(prepared.error);
        const host::DirResult entered = host::EnterGameDir(where.path);
        if (!entered.ok) return Failure(entered.error);
    }

    if (!wavPath.empty() && !CanCreate(wavPath)) {
        return Failure("cannot write the sound recording '" + options.wavPath + "'");
    }

    std::unique_ptr<console::Host> hostInterface;
    host::HeadlessHost* headless = nullptr;
    if (options.headless) {
        host::HeadlessOptions headlessOptions;
        headlessOptions.startHundredths = options.startHundredths;
        headlessOptions.scriptName = options.scriptPath;
        headlessOptions.captureDir = startDir.string();
        headlessOptions.wavPath = wavPath;
        auto made = std::make_unique<host::HeadlessHost>(std::move(script), headlessOptions);
        headless = made.get();
        hostInterface = std::move(made);
    } else {
        host::SdlOptions windowOptions;
        windowOptions.scale = options.scale;
        windowOptions.fullscreen = options.fullscreen;
        windowOptions.squarePixels = options.squarePixels;
        windowOptions.wavPath = wavPath;
        auto made = std::make_unique<host::SdlHost>(windowOptions);
        if (!made->Ready()) return 1;
        hostInterface = std::move(made);
    }

    int status = 0;
    bool endedByItself = false;
    {
        console::Console console(*hostInterface);
        try {
            status = frontend::RunProgram(console, options.commandText);
            endedByItself = true;
        } catch (const console::ProgramEnd& end) {
            status = end.status;
        }
        if (headless != nullptr) headless->FinishRecording();
        if (endedByItself && console.Mode() == console::ScreenMode::TextMode) {
            host::WriteTextMirror(console, stdout);
        }
    }
    // The window closes and its recording ends here, after the console is gone.
    hostInterface.reset();
    return status;
}
