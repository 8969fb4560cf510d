// The page's program: the same command line as the vormlin program (the page
// passes it), the game's directory entered, and then one of two hosts: the
// browser host for a player, or the headless host with its virtual clock and
// key script, which gives the same captures as a headless run of the vormlin
// program. At the end the page is told the exit status; the text screen the
// game ended on goes to standard output as the program's does.

#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "editor/editor.h"
#include "frontend/program.h"
#include "host/common/command_line.h"
#include "host/common/exit_status.h"
#include "host/common/report.h"
#include "host/common/result.h"
#include "host/common/script.h"
#include "host/common/text_mirror.h"
#include "host/common/user_dir.h"
#include "host/headless/headless_host.h"
#include "host/web/web_files.h"
#include "host/web/web_host.h"

namespace {

namespace common = host::common;
using common::ExitStatus;

// clang-format off
EM_JS(void, PageEnded, (int status), { Module.page.ended(status); });
// clang-format on

int Status(ExitStatus status) { return common::StatusCode(status); }

int Run(const std::vector<std::string>& args) {
    const common::CommandLineResult parsed = common::ParseCommandLine(args);
    if (!parsed.options) {
        common::Report(parsed.error);
        std::fputs(common::UsageText().c_str(), stderr);
        return Status(ExitStatus::UsageError);
    }
    const common::CommandLine& options = *parsed.options;
    if (common::AnsweredAtOnce(options)) return Status(ExitStatus::Success);
    if (options.check || options.userDir) {
        common::Report("the page plays the game only: --check and --user-dir are the program's");
        return Status(ExitStatus::UsageError);
    }

    host::web::WebGameFiles files;
    files.OnFailure(common::SaveFailureReporter());

    std::error_code error;
    const std::filesystem::path startDir = std::filesystem::current_path(error);
    host::common::ScriptResult script;
    if (options.headless) {
        script = host::common::LoadScript(common::FromStartDir(startDir, options.scriptPath));
        if (!script.ok) {
            const std::string where = script.errorLine > 0
                                          ? options.scriptPath + ":" + std::to_string(script.errorLine)
                                          : options.scriptPath;
            common::Report(where + ": error: " + script.error);
            return Status(ExitStatus::UsageError);
        }
    }
    if (!options.gameDir.empty() && !common::ReportIfFailed(common::EnterGameDir(options.gameDir)))
        return Status(ExitStatus::SetupFailure);

    std::unique_ptr<console::Host> host;
    host::headless::HeadlessHost* headless = nullptr;
    host::web::WebHost* page = nullptr;
    if (options.headless) {
        host::headless::HeadlessOptions headlessOptions;
        headlessOptions.startHundredths = options.startHundredths;
        headlessOptions.scriptName = options.scriptPath;
        headlessOptions.captureDir = startDir.string();
        headlessOptions.wavPath = common::FromStartDir(startDir, options.wavPath);
        auto made = std::make_unique<host::headless::HeadlessHost>(std::move(script), headlessOptions, files);
        headless = made.get();
        host = std::move(made);
    } else {
        auto made = std::make_unique<host::web::WebHost>(files);
        page = made.get();
        host = std::move(made);
    }

    int status = Status(ExitStatus::Success);
    bool endedByItself = false;
    console::Console console(*host);
    try {
        status = options.edit ? editor::RunEditor(console, {options.editTarget, options.commandText})
                 : options.practiceLevel > 0
                     ? frontend::RunPractice(console, options.commandText, options.practiceLevel)
                     : frontend::RunProgram(console, options.commandText);
        endedByItself = true;
    } catch (const console::ProgramEnd& end) {
        status = end.status;
    }
    if (headless != nullptr) {
        headless->FinishRecording();
        if (!headless->OutputsOk() && status == Status(ExitStatus::Success))
            status = Status(ExitStatus::RuntimeFailure);
    }
    if (page != nullptr) page->ShowFinal();
    if (endedByItself && console.Mode() == console::ScreenMode::TextMode) {
        // The page's standard output is no terminal: no colours.
        std::fputs(common::TextMirrorText(console, common::MirrorColours::Plain).c_str(), stdout);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const int status = Run(args);
    PageEnded(status);
    return status;
}
