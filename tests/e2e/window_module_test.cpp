// The window lives in a module of its own: runs without a window (headless,
// the level checker, --help, --version) load none of the window's, the
// sound's or the X server's libraries, and play on without the module; a
// window whose module is missing or cannot be loaded ends the program with one
// line on standard error and status 1. libpng too is loaded only when a
// picture is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Lines;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;
using testsupport::TemporaryDirectory;
using testsupport::WriteFile;

// Libraries that only a window, its sound or the X server need.
const char* const WindowLibraries[] = {"libSDL2",  "libX11",     "libxcb", "libasound",
                                       "libpulse", "libwayland", "libGL",  "vormlin-window.so"};

ProcessResult RunProgram(const std::string& program, const fs::path& dir, std::vector<std::string> args,
                         std::vector<std::pair<std::string, std::string>> env = {}) {
    ProcessOptions options;
    options.program = program;
    options.args = std::move(args);
    options.workingDir = dir.string();
    options.env = std::move(env);
    // No display: a window that opens for real never ends by itself.
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.timeoutMs = 60000;
    return RunProcess(options);
}

// A run of its own directory, with the bundled levels and a script that quits at once.
struct Workspace {
    Workspace() : scratch("vormlin-window-module") {
        for (const auto& entry : fs::directory_iterator(fs::path(VORMLIN_SOURCE_DIR) / "data")) {
            fs::copy_file(entry.path(), scratch.path / entry.path().filename());
        }
        WriteFile(scratch.path / "quit.script", "quit\n");
    }
    TemporaryDirectory scratch;
};

TEST(WindowModule, RunsWithoutAWindowLoadNoneOfItsLibraries) {
    Workspace work;
    const std::string index = (work.scratch.path / "NVLEVELS.LI").string();
    const std::string script = (work.scratch.path / "quit.script").string();
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--script", script},
        {"--check", index},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : runs) {
        // Given a run without a window, with the dynamic loader telling each library it loads
        // When it runs
        const ProcessResult result =
            RunProgram(VORMLIN_BINARY, work.scratch.path, args, {{"LD_DEBUG", "libs"}});

        // Then it ends well, having loaded none of the window's libraries
        ASSERT_EQ(result.exitStatus, 0) << args[0] << "\n" << result.Describe();
        ASSERT_NE(result.err.find("calling init"), std::string::npos) << "the loader told nothing";
        for (const char* library : WindowLibraries) {
            EXPECT_EQ(result.err.find(library), std::string::npos) << args[0] << " loaded " << library;
        }
    }
}

TEST(WindowModule, LibpngIsLoadedOnlyForAPicture) {
    Workspace work;
    WriteFile(work.scratch.path / "shot.script", "shot title.png\nquit\n");
    WriteFile(work.scratch.path / "cells.script", "cells title.txt\nquit\n");
    struct Case {
        const char* script;
        bool loadsPng;
    };
    const Case cases[] = {{"quit.script", false}, {"cells.script", false}, {"shot.script", true}};
    for (const Case& c : cases) {
        // Given a headless run, with the dynamic loader telling each library it loads
        const std::string script = (work.scratch.path / c.script).string();

        // When it runs
        const ProcessResult result = RunProgram(VORMLIN_BINARY, work.scratch.path,
                                                {"--headless", "--script", script}, {{"LD_DEBUG", "libs"}});

        // Then libpng and zlib are loaded for a PNG written, and never otherwise
        ASSERT_EQ(result.exitStatus, 0) << c.script << "\n" << result.Describe();
        ASSERT_NE(result.err.find("calling init"), std::string::npos) << "the loader told nothing";
        EXPECT_EQ(result.err.find("libpng16") != std::string::npos, c.loadsPng) << c.script;
        EXPECT_EQ(result.err.find("libz.so") != std::string::npos, c.loadsPng) << c.script;
    }
    EXPECT_TRUE(fs::is_regular_file(work.scratch.path / "title.png"));
}

TEST(WindowModule, AWindowWithoutItsModuleEndsWithOneLine) {
    // Given a copy of the program in a directory of its own, without its window module
    Workspace work;
    const fs::path bin = work.scratch.path / "bin";
    fs::create_directories(bin);
    const fs::path program = bin / "vormlin";
    fs::copy_file(VORMLIN_BINARY, program);
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    const std::string script = (work.scratch.path / "quit.script").string();

    // Then a headless run plays on without it
    const ProcessResult headless =
        RunProgram(program.string(), work.scratch.path, {"--headless", "--script", script});
    EXPECT_EQ(headless.exitStatus, 0) << headless.Describe();

    struct Case {
        const char* what;
        const char* moduleText;  // nullptr: no module beside the program
        const char* said;
    };
    const Case cases[] = {
        {"a missing module", nullptr, "is not installed"},
        {"a module that is no library", "not a shared library\n", "vormlin-window.so"},
    };
    for (const Case& c : cases) {
        if (c.moduleText != nullptr) WriteFile(bin / "vormlin-window.so", c.moduleText);

        // When a window is asked for
        const ProcessResult window = RunProgram(program.string(), work.scratch.path, {"/NOLOGO"});

        // Then the program ends with status 1 and one line that says why
        EXPECT_EQ(window.exitStatus, 1) << c.what << "\n" << window.Describe();
        const auto lines = Lines(window.err);
        ASSERT_EQ(lines.size(), 1u) << c.what << "\n" << window.err;
        EXPECT_EQ(lines[0].rfind("vormlin: cannot open the window: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        EXPECT_EQ(window.out, "") << c.what;
    }
}

}  // namespace
