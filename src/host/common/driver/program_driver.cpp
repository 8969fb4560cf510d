/*
 * Carries one run from the command line's words to an exit status. DriveProgram gathers everything
 * the hosts need in one HostSetup, which the chosen host's prepare may fill further before its
 * make builds the host. The order is fixed: paths are resolved before the game's directory is
 * entered, outputs are checked after that and before the host exists, and the game and its console
 * are gone before the host is destroyed. The script and settings functions fill the setup or serve
 * its checks.
 */
#include "host/common/driver/program_driver.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "console/console.h"
#include "editor/editor.h"
#include "frontend/program.h"
#include "frontend/startup.h"
#include "host/common/program/exit_status.h"
#include "host/common/program/path_text.h"
#include "host/common/program/report.h"
#include "host/common/system/user_dir.h"
#include "play/game.h"

namespace host::common::inline driver {

namespace {

int Status(ExitStatus status) { return StatusCode(status); }

// Makes sure an output can be written before anything starts, so a bad path
// is reported at once rather than after a whole run.
bool CanCreate(const std::string& path) {
    // Append mode keeps what an existing file holds, where "wb" would empty it. A file that did
    // not exist is created and stays behind empty.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

const HostChoice& ChooseHost(std::span<const HostChoice> hosts, const CommandLine& options) {
    for (const HostChoice& choice : hosts) {
        if (choice.applies(options)) return choice;
    }
    // The table needs at least one row, since back() on an empty span is undefined.
    return hosts.back();
}

// Where the program looked for the level index the game did not find, and
// the options that were probably meant.
void TellOfAMissingIndex(const CommandLine& options, const std::filesystem::path& startDir) {
    // The same search as the game's start-up makes, so the name reported is the one it tried. A
    // bare "/LI:" gives an empty name, and the message then leaves out the quotes.
    const std::string index =
        frontend::SearchSwitches(frontend::MakeCommandText(options.commandText)).levelIndexFile;
    Report("found no level index" + (index.empty() ? std::string() : " '" + index + "'") + " in " +
           PathText(startDir) +
           "; --user-dir plays the bundled levels in your own game directory, --game-dir DIR "
           "the levels in DIR");
}

}  // namespace

Result LoadWholeScript(HostSetup& setup, const std::string& path, const std::string& shownPath) {
    ResultOf<Script> loaded = LoadScript(path);
    if (!loaded.Ok()) return ScriptFailure(shownPath, loaded.Failure().Line(), loaded.Failure());
    // Reached only when the load succeeded; after a failure the setup keeps the script it had.
    setup.script = std::move(loaded).Value();
    return Result::Done();
}

namespace {

std::string SettingsPathOr(const std::string& path) {
    return path.empty() ? SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) : path;
}

}  // namespace

// Call this once the game's directory is entered, because it looks in the current one. An index
// named with "/LI:" is passed along in place of the default name.
OwnFiles OwnFilesHere(console::GameFiles& files, const CommandLine& options, const std::string& settingsPath) {
    OwnFiles own;
    own.AddGameDirectory(files,
                         frontend::SearchSwitches(frontend::MakeCommandText(options.commandText)).levelIndexFile);
    own.Add(files, SettingsPathOr(settingsPath));
    return own;
}

bool ReplacesAnOwnFile(const OwnFiles& own, const std::string& what, const std::string& shown,
                       const std::string& path) {
    // An empty path means the output was not asked for, so there is nothing to replace.
    if (path.empty()) return false;
    const std::string replaced = own.Replaced(path);
    if (replaced.empty()) return false;
    Report(what + " '" + shown + "' would replace the game's own file '" + replaced + "'; name another file");
    return true;
}

SettingsRead ReadSettings(const CommandLine& options, const std::string& path) {
    SettingsRead read;
    // ReadSettingsFile is given nothing but `read`, so the path has to be in it beforehand. The
    // command line is applied last and so has the final word.
    read.path = SettingsPathOr(path);
    ReadSettingsFile(read);
    ApplyCommandLine(options, read);
    return read;
}

void ReadAndReportSettings(HostSetup& setup) {
    setup.settings = ReadSettings(setup.options, setup.settingsPath);
    for (const std::string& warning : setup.settings.warnings) Report(warning);
}

int DriveProgram(const std::vector<std::string>& args, const Program& program) {
    const ResultOf<CommandLine> parsed = ParseCommandLine(args);
    // ReportIfFailed is true when there was nothing to report, so the negated test is the failure
    // branch, here and below.
    if (!ReportIfFailed(parsed.Failure())) {
        std::fputs(UsageText().c_str(), stderr);
        return Status(ExitStatus::UsageError);
    }
    const CommandLine& options = parsed.Value();
    if (AnsweredAtOnce(options)) return Status(ExitStatus::Success);
    if (program.answersItself) {
        // The test asks whether there is an answer, not what it is: a status of 0 ends the run
        // too.
        if (const std::optional<int> status = program.answersItself(options)) return *status;
    }

    // Taken before any directory is entered, as the output paths and the hint about a missing
    // index both rely on it. The error code turns a failure into a report instead of an exception.
    std::error_code cwdError;
    const std::filesystem::path startDir = std::filesystem::current_path(cwdError);
    if (cwdError) {
        Report("cannot tell the current directory: " + cwdError.message());
        return Status(ExitStatus::SetupFailure);
    }
    // Filled by position, so the values must follow the order of HostSetup's fields; two
    // neighbouring strings swapped would still compile. The paths are fixed now because a relative
    // "out.wav" would otherwise land in the game's directory.
    HostSetup setup{options,
                    SettingsRead{},
                    PathText(startDir),
                    FromStartDir(startDir, options.scriptPath),
                    FromStartDir(startDir, options.wavPath),
                    program.files,
                    {},
                    FromStartDir(startDir, options.recordPath),
                    FromStartDir(startDir, options.replayPath),
                    program.settingsPath};
    const HostChoice& choice = ChooseHost(program.hosts, options);
    if (!ReportIfFailed(choice.prepare(setup))) return Status(ExitStatus::UsageError);

    // A program's own enterGameDir decides alone when it is set, even if --game-dir was given.
    // Otherwise an empty gameDir means staying where the program was started.
    const Result entered = program.enterGameDir      ? program.enterGameDir(options)
                           : options.gameDir.empty() ? Result::Done()
                                                     : EnterGameDir(options.gameDir);
    if (!ReportIfFailed(entered)) return Status(ExitStatus::SetupFailure);
    // Declared outside the if because setup keeps a pointer into it, which must stay valid while
    // the host is made and the game runs.
    std::optional<OwnFiles> ownFiles;
    if (program.guardsOwnFiles) {
        ownFiles = OwnFilesHere(program.files, options, program.settingsPath);
        setup.ownFiles = &*ownFiles;
        // Tested with the resolved path but reported as the player typed it. It comes before
        // CanCreate, which would already open the file.
        if (ReplacesAnOwnFile(*ownFiles, "the sound recording", options.wavPath, setup.wavPath) ||
            ReplacesAnOwnFile(*ownFiles, "the recording", options.recordPath, setup.recordPath))
            return Status(ExitStatus::UsageError);
    }
    if (!setup.wavPath.empty() && !CanCreate(setup.wavPath)) {
        Report("cannot write the sound recording '" + options.wavPath + "'");
        return Status(ExitStatus::SetupFailure);
    }
    if (!setup.recordPath.empty() && !CanCreate(setup.recordPath)) {
        Report("cannot write the recording '" + options.recordPath + "'");
        return Status(ExitStatus::SetupFailure);
    }

    MadeHost made = choice.make(setup);
    if (!made.host) return Status(ExitStatus::RuntimeFailure);

    int status = Status(ExitStatus::Success);
    bool endedByItself = false;
    {
        // The game refers to *made.host, so this block ends it before the host is reset below.
        play::Game game(*made.host);
        console::Console& console = game.console;
        try {
            // Editing wins over a practice level, and a practiceLevel of 0 or less runs the whole
            // program.
            status = options.edit ? editor::RunEditor(game, {options.editTarget, options.commandText})
                     : options.practiceLevel > 0
                         ? frontend::RunPractice(game, options.commandText, options.practiceLevel)
                         : frontend::RunProgram(game, options.commandText);
            // Skipped when ProgramEnd is thrown, so such a run keeps the exception's status and
            // prints neither the text mirror nor the hint.
            endedByItself = true;
        } catch (const console::ProgramEnd& end) {
            status = end.status;
        }
        // Runs after a ProgramEnd as well. It must hold a function, as calling an empty one
        // throws; outputsWritten may be empty and is tested first. Failed outputs change only a
        // successful status: a practice that returned 2 still returns 2.
        made.finishRun();
        if (made.outputsWritten && !made.outputsWritten() && status == Status(ExitStatus::Success))
            status = Status(ExitStatus::RuntimeFailure);
        if (endedByItself && console.Mode() == console::ScreenMode::TextMode) {
            if (program.mirrorColours) {
                std::fputs(TextMirrorText(console, *program.mirrorColours).c_str(), stdout);
            } else {
                WriteTextMirror(console, stdout);
            }
        }
    }
    // The window closes and its recording ends here, after the console is gone.
    made.host.reset();
    // Once the host is gone, so the line stays where the player sees it.
    if (endedByItself && choice.tellsOfAMissingIndex && options.gameDir.empty() && !options.userDir &&
        program.filesOpened && program.filesOpened() == 0)
        TellOfAMissingIndex(options, startDir);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

int DriveProgram(int argc, char** argv, const Program& program) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name; without arguments the list is empty.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return DriveProgram(args, program);
}

}  // namespace host::common::driver
