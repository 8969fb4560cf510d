// The editor's pointer session (editor/pointer.script) played by hand in the
// hosts with a pointer: in a window under a virtual X server with xdotool's
// mouse, and in a terminal in tmux with the SGR mouse reports a terminal
// sends. Each must save the level the headless run of the script saves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

const fs::path Sessions = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "editor";

// One step of the session: a pointer event over a cell, or a key.
struct Step {
    std::string pointer;  // press, drag, release; empty: a key
    int row = 0;
    int column = 0;
    std::string key;  // the script's key name
};

std::vector<Step> SessionSteps() {
    std::vector<Step> steps;
    std::istringstream in(ReadFile(Sessions / "pointer.script"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        Step step;
        if (command == "pointer") {
            words >> step.pointer >> step.row >> step.column;
        } else if (command == "key") {
            words >> step.key;
        } else {
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

// The program's end, once it comes: true when the file `name` is what the
// headless session saved.
void ExpectSavedLikeHeadless(const fs::path& dir, const std::string& name) {
    EXPECT_TRUE(testsupport::WaitFor([&] { return ReadFile(dir / name) == ReadFile(Sessions / "pointer.LEV"); },
                                     20000, 50))
        << ReadFile(dir / name);
}

TEST(EditorInAWindow, XdotoolsMouseEditsAsTheScriptsPointerDoes) {
    if (!testsupport::InstalledInPath("Xvfb") || !testsupport::InstalledInPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    testsupport::TemporaryDirectory dir("vormlin-editor-window-");
    testsupport::BackgroundProcess game(display.GameIn(dir.path, {"--scale", "2", "--edit", "PTR.LEV"}));
    std::string why;
    const std::string window = display.FocusedGameWindow(why);
    ASSERT_FALSE(window.empty()) << why;
    // The window is 640 x 480, all picture: a cell is 16 x 19.2 points.
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadFile(dir.path / "EDITOR.WRK").empty(); }, 2000, 50));
    ::usleep(300000);
    for (const Step& step : SessionSteps()) {
        if (step.pointer.empty()) {
            const std::string key = step.key == "ESC" ? "Escape" : step.key;
            ASSERT_EQ(display.Xdotool({"key", "--window", window, key}).exitStatus, 0);
        } else {
            const int x = step.column * 16 - 8;
            const int y = static_cast<int>((step.row - 0.5) * 19.2);
            std::vector<std::vector<std::string>> commands;
            if (step.pointer != "release")
                commands.push_back({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
            if (step.pointer == "press") commands.push_back({"mousedown", "1"});
            if (step.pointer == "release") commands.push_back({"mouseup", "1"});
            for (const auto& command : commands) {
                ASSERT_EQ(display.Xdotool(command).exitStatus, 0);
            }
        }
        ::usleep(30000);
    }
    ExpectSavedLikeHeadless(dir.path, "PTR.LEV");
}

TEST(EditorInATerminal, SgrMouseReportsEditAsTheScriptsPointerDoes) {
    if (!testsupport::InstalledInPath("tmux")) GTEST_SKIP() << "needs tmux";
    testsupport::TemporaryDirectory dir("vormlin-editor-terminal-");
    const std::string tmux = "tmux -L vormlin-editor-" + std::to_string(::getpid()) + " -f /dev/null ";
    auto run = [&](const std::string& arguments) {
        return std::system((tmux + arguments + " >/dev/null 2>&1").c_str());
    };
    testsupport::WriteFile(dir.path / "run.sh", "cd \"$(dirname \"$0\")\"\nexec env -u DISPLAY -u WAYLAND_DISPLAY "
                                                 "XDG_CONFIG_HOME=\"$PWD\" SDL_AUDIODRIVER=dummy " +
                                                     std::string(VORMLIN_BINARY) +
                                                     " --terminal --edit PTR.LEV 2>game.err\n");
    ASSERT_EQ(run("new-session -d -x 80 -y 30 'sh " + (dir.path / "run.sh").string() + "'"), 0);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            std::string shown;
            if (std::FILE* pipe = ::popen((tmux + "capture-pane -p").c_str(), "r")) {
                char buffer[4096];
                for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, n);
                ::pclose(pipe);
            }
            return shown.find("F1 HELP") != std::string::npos;
        },
        10000, 50));
    // The picture's 40 x 25 cells lie in the middle of the 80 x 30 pane.
    for (const Step& step : SessionSteps()) {
        std::string bytes;
        if (step.pointer.empty()) {
            bytes = step.key == "ESC" ? "\x1b" : step.key;
        } else {
            const int button = step.pointer == "drag" ? 32 : 0;
            bytes = "\x1b[<" + std::to_string(button) + ";" + std::to_string(step.column + 20) + ";" +
                    std::to_string(step.row + 2) + (step.pointer == "release" ? "m" : "M");
        }
        std::string hex;
        for (const unsigned char byte : bytes) {
            char two[4];
            std::snprintf(two, sizeof two, "%02x ", byte);
            hex += two;
        }
        ASSERT_EQ(run("send-keys -H " + hex), 0);
        ::usleep(30000);
    }
    ExpectSavedLikeHeadless(dir.path, "PTR.LEV");
    run("kill-server");
}

}  // namespace
