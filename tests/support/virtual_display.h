#pragma once
// The real game in a real window, for tests: a virtual X server of the test's
// own (Xvfb picks a free display and names it once it accepts connections),
// the environment that puts a game's window on it, and xdotool to find that
// window and press keys in it. Beside it the small things such tests need:
// whether a program is installed, waiting for a condition, and a directory of
// their own for one run. Header-only, on support/process.h.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"

namespace testsupport {

// True when `program` is an executable file in one of the PATH directories.
inline bool InstalledInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Polls `done` every `pollMs` until it holds or `timeoutMs` pass.
template <class Condition>
bool WaitFor(Condition done, int timeoutMs, int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

// A directory of its own for one run (unique, so runs side by side never
// meet), removed afterwards. `path` is empty when it could not be made.
struct TemporaryDirectory {
    // `prefix` begins the directory's name in the system's temporary directory.
    explicit TemporaryDirectory(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    std::filesystem::path path;
};

// A virtual X server, started on construction and stopped however the test ends.
class VirtualDisplay {
public:
    // Where the windows of tests look for their settings: nowhere.
    static constexpr const char* NoSettingsDir = "/nonexistent/vormlin-test-settings";

    VirtualDisplay() {
        ProcessOptions options;
        options.program = "Xvfb";
        options.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
        server_.Start(options);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    BackgroundProcess& Server() { return server_; }

    // Waits up to `timeoutMs` for the server to name its display, or to end
    // without doing so. False only when neither happened in time; Name() says
    // whether the display is there.
    bool WaitUntilNamed(int timeoutMs) {
        return WaitFor(
            [&] {
                const std::string& out = server_.Out();
                if (out.find('\n') == std::string::npos) return !server_.Running();
                const std::string number = out.substr(0, out.find('\n'));
                if (!number.empty()) name_ = ":" + number;
                return true;
            },
            timeoutMs, 20);
    }

    // Waits for the server to name its display: empty when it is there, else
    // what went wrong.
    std::string Ready() {
        if (!server_.Result().started) return "Xvfb did not start: " + server_.Result().err;
        WaitUntilNamed(10000);
        if (name_.empty()) return "the X server did not start: " + server_.Err();
        return "";
    }

    // The id of the game's window once it shows on this display; empty when
    // it never does, and then `why` says what xdotool found.
    std::string GameWindow(std::string& why) const {
        const ProcessResult found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Vormlin$"});
        const std::string id = found.exitStatus == 0 ? found.out.substr(0, found.out.find('\n')) : "";
        if (id.empty()) why = found.Describe();
        return id;
    }

    // The game's window as GameWindow finds it, once it has the keyboard's
    // focus; empty when it never shows or never takes the focus.
    std::string FocusedGameWindow(std::string& why) const {
        const std::string id = GameWindow(why);
        if (id.empty()) return id;
        const ProcessResult focused = Xdotool({"windowfocus", "--sync", id});
        if (focused.exitStatus == 0) return id;
        why = focused.Describe();
        return "";
    }

    // The display, as DISPLAY names it (":99"); empty until the server named it.
    const std::string& Name() const { return name_; }

    // What the server said on standard error so far.
    const std::string& ServerErr() { return server_.Err(); }

    // Makes a program open its windows on this display: its own DISPLAY, no
    // other video driver or Wayland, no audio device, none of the player's own
    // window settings, and no leak check for the few allocations the X, D-Bus
    // and OpenGL libraries keep to the end.
    void OpenWindowsHere(ProcessOptions& options) const {
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        const std::string noLeakCheck =
            std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0";
        options.env = {{"DISPLAY", name_},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"ASAN_OPTIONS", noLeakCheck},
                       {"XDG_CONFIG_HOME", NoSettingsDir}};
        options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
    }

    // The program started in `dir` with `args`, its windows on this display.
    ProcessOptions GameIn(const std::filesystem::path& dir, std::vector<std::string> args) const {
        ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = std::move(args);
        options.workingDir = dir.string();
        OpenWindowsHere(options);
        return options;
    }

    // Runs one xdotool command on this display, waiting up to 15 s for it.
    ProcessResult Xdotool(std::vector<std::string> args) const {
        ProcessOptions options;
        options.program = "xdotool";
        options.args = std::move(args);
        options.env = {{"DISPLAY", name_}};
        options.timeoutMs = 15000;
        return RunProcess(options);
    }

private:
    BackgroundProcess server_;
    std::string name_;
};

}  // namespace testsupport
