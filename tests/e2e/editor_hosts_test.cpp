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

// The session played with xdotool's mouse in a window opened with `args`,
// in `dir`; true when it ended.
void PlayInAWindow(const testsupport::VirtualDisplay& display, const fs::path& dir,
                   const std::vector<std::string>& args) {
    testsupport::BackgroundProcess game(display.GameIn(dir, args));
    std::string why;
    const std::string window = display.FocusedGameWindow(why);
    ASSERT_FALSE(window.empty()) << why;
    // The window is 640 x 480, all picture: a cell is 16 x 19.2 points.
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
    // Escape, the session's last key, ends the program.
    EXPECT_TRUE(testsupport::WaitFor([&] { return !game.Running(); }, 20000, 50));
}

TEST(EditorInAWindow, XdotoolsMouseEditsAsTheScriptsPointerDoes) {
    if (!testsupport::InstalledInPath("Xvfb") || !testsupport::InstalledInPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    testsupport::TemporaryDirectory dir("vormlin-editor-window-");
    PlayInAWindow(display, dir.path, {"--scale", "2", "--edit", "PTR.LEV"});
    ExpectSavedLikeHeadless(dir.path, "PTR.LEV");
}

// A recorded window session holds the pointer at the game's moments: played
// headless, the recording saves the same level.
TEST(EditorInAWindow, ARecordingKeepsThePointerAndReplaysHeadless) {
    if (!testsupport::InstalledInPath("Xvfb") || !testsupport::InstalledInPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    testsupport::TemporaryDirectory dir("vormlin-editor-record-");
    PlayInAWindow(display, dir.path, {"--scale", "2", "--record", "edit.script", "--edit", "PTR.LEV"});
    ExpectSavedLikeHeadless(dir.path, "PTR.LEV");
    const std::string recorded = ReadFile(dir.path / "edit.script");
    EXPECT_NE(recorded.find("pointer drag 12 20"), std::string::npos) << recorded;

    testsupport::TemporaryDirectory replay("vormlin-editor-replay-");
    testsupport::ProcessOptions run;
    run.program = VORMLIN_BINARY;
    run.args = {"--headless", "--script", (dir.path / "edit.script").string(), "--edit", "PTR.LEV"};
    run.workingDir = replay.path.string();
    const testsupport::ProcessResult result = testsupport::RunProcess(run);
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(ReadFile(replay.path / "PTR.LEV"), ReadFile(Sessions / "pointer.LEV"));
}

// Test play in the window, in the real game with its sound and the enemy, and
// back: the star painted before it is undone after it, and the level saved is
// the bundled one again.
TEST(EditorInAWindow, TestPlayComesBackWithTheUndoHistory) {
    if (!testsupport::InstalledInPath("Xvfb") || !testsupport::InstalledInPath("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    testsupport::VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    testsupport::TemporaryDirectory dir("vormlin-editor-play-");
    const fs::path arena = fs::path(VORMLIN_SOURCE_DIR) / "data" / "ARENA01.LEV";
    fs::copy_file(arena, dir.path / "ARENA01.LEV");
    testsupport::BackgroundProcess game(display.GameIn(dir.path, {"--scale", "2", "--edit", "ARENA01.LEV"}));
    std::string why;
    const std::string window = display.FocusedGameWindow(why);
    ASSERT_FALSE(window.empty()) << why;
    ::usleep(300000);
    auto press = [&](const std::string& key, int waitMs) {
        ASSERT_EQ(display.Xdotool({"key", "--window", window, key}).exitStatus, 0);
        ::usleep(static_cast<useconds_t>(waitMs) * 1000);
    };
    press("Right", 50);
    press("asterisk", 50);
    // Test play: the wipe, two steps, Escape back to the editor
    press("g", 8000);
    press("d", 300);
    press("d", 300);
    press("Escape", 1500);
    // The star undone, saved, left
    press("u", 100);
    press("s", 300);
    press("Escape", 100);
    EXPECT_TRUE(testsupport::WaitFor([&] { return !game.Running(); }, 20000, 50));
    EXPECT_EQ(ReadFile(dir.path / "ARENA01.LEV"), ReadFile(arena));
    EXPECT_FALSE(fs::exists(dir.path / "TOPSCORE.ASC"));
}

// The editor in a tmux of its own, 80 x 30: `edit` is what follows --edit.
class TerminalEditor {
public:
    TerminalEditor(const fs::path& dir, const std::string& edit)
        : tmux_("tmux -L vormlin-editor-" + std::to_string(::getpid()) + "-" + dir.filename().string() +
                " -f /dev/null ") {
        testsupport::WriteFile(dir / "run.sh", "cd \"$(dirname \"$0\")\"\nexec env -u DISPLAY -u WAYLAND_DISPLAY "
                                               "XDG_CONFIG_HOME=\"$PWD\" SDL_AUDIODRIVER=dummy " +
                                                   std::string(VORMLIN_BINARY) + " --terminal --edit " + edit +
                                                   " /NOSOUND 2>game.err\n");
        started_ = Run("new-session -d -x 80 -y 30 'sh " + (dir / "run.sh").string() + "'") == 0;
    }
    ~TerminalEditor() { Run("kill-server"); }
    bool Started() const { return started_; }
    int Run(const std::string& arguments) const {
        return std::system((tmux_ + arguments + " >/dev/null 2>&1").c_str());
    }
    std::string Pane() const {
        std::string shown;
        if (std::FILE* pipe = ::popen((tmux_ + "capture-pane -p").c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, n);
            ::pclose(pipe);
        }
        return shown;
    }
    bool WaitForText(const std::string& text) const {
        return testsupport::WaitFor([&] { return Pane().find(text) != std::string::npos; }, 10000, 50);
    }
    // The picture's 40 x 25 cells in the middle of the pane, blanks at the ends of rows dropped.
    std::string Picture() const {
        std::string picture;
        const std::vector<std::string> lines = testsupport::Lines(Pane());
        for (std::size_t row = 2; row < 27 && row < lines.size(); ++row) {
            // Columns 21 to 60, counted in characters of UTF-8.
            std::string line;
            int column = 0;
            for (std::size_t at = 0; at < lines[row].size();) {
                const unsigned char lead = static_cast<unsigned char>(lines[row][at]);
                const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                if (column >= 20 && column < 60) line += lines[row].substr(at, length);
                at += length;
                ++column;
            }
            line.erase(line.find_last_not_of(' ') + 1);
            picture += line + "\n";
        }
        return picture;
    }

private:
    std::string tmux_;
    bool started_ = false;
};

TEST(EditorInATerminal, SgrMouseReportsEditAsTheScriptsPointerDoes) {
    if (!testsupport::InstalledInPath("tmux")) GTEST_SKIP() << "needs tmux";
    testsupport::TemporaryDirectory dir("vormlin-editor-terminal-");
    TerminalEditor editor(dir.path, "PTR.LEV");
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(editor.WaitForText("F1 HELP")) << editor.Pane();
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
        ASSERT_EQ(editor.Run("send-keys -H " + hex), 0);
        ::usleep(30000);
    }
    ExpectSavedLikeHeadless(dir.path, "PTR.LEV");
}

// The README's picture of the editor in a terminal.
std::string ReadmeEditorPicture() {
    const std::string readme = ReadFile(fs::path(VORMLIN_SOURCE_DIR) / "README.md");
    const std::size_t section = readme.find("### The level editor");
    const std::size_t start = readme.find("```text\n", section);
    const std::size_t end = readme.find("```\n", start + 8);
    if (section == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
    return readme.substr(start + 8, end - start - 8);
}

TEST(EditorInATerminal, TheReadmesPictureIsWhatTheTerminalShows) {
    if (!testsupport::InstalledInPath("tmux")) GTEST_SKIP() << "needs tmux";
    testsupport::TemporaryDirectory dir("vormlin-editor-readme-");
    fs::copy_file(fs::path(VORMLIN_SOURCE_DIR) / "data" / "ARENA05.LEV", dir.path / "ARENA05.LEV");
    TerminalEditor editor(dir.path, "ARENA05.LEV");
    ASSERT_TRUE(editor.Started());
    ASSERT_TRUE(editor.WaitForText("F1 HELP")) << editor.Pane();
    // As docs/screenshots/editor.script does in the level: barriers from a mark.
    ASSERT_EQ(editor.Run("send-keys PageDown Up Up Up Right Right '~' m Right Right Right Right n"), 0);
    const std::string want = ReadmeEditorPicture();
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(testsupport::WaitFor([&] { return editor.Picture() == want; }, 10000, 50))
        << editor.Picture() << "---\n" << want;
}

}  // namespace
