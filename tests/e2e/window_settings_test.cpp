// The window's settings file as the real program reads it: --print-config
// shows the settings in force, the command line over the file and a damaged
// line warned about; and under a virtual X server of the test's own the window
// takes its screenshot directory from the file, and F12 and Ctrl+F5 (real key
// events) save screenshots there with the shape of their pixels recorded and
// (by default) an upscaled copy beside them, while a damaged line only gets a warning.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::InstalledInPath;
using testsupport::ProcessOptions;
using testsupport::TemporaryDirectory;
using testsupport::VirtualDisplay;
using testsupport::WaitFor;

// Points the program at the settings under `configHome`, replacing the
// place the options named before.
void SettingsIn(ProcessOptions& options, const fs::path& configHome) {
    for (auto& [name, value] : options.env) {
        if (name == "XDG_CONFIG_HOME") {
            value = configHome.string();
            return;
        }
    }
    options.env.emplace_back("XDG_CONFIG_HOME", configHome.string());
}

void WriteSettings(const fs::path& configHome, const std::string& text) {
    fs::create_directories(configHome / "vormlin");
    testsupport::WriteFile(configHome / "vormlin" / "vormlin.conf", text);
}

TEST(PrintConfig, ShowsTheSettingsInForceWithTheCommandLineOverTheFile) {
    // Given a settings file with a scale, full screen, a volume and a damaged line
    TemporaryDirectory config("vormlin-print-config");
    ASSERT_FALSE(config.path.empty());
    WriteSettings(config.path, "[window]\nscale = 5\nfullscreen = yes\nzoom = 2\n[sound]\nvolume = 20\n");

    // When the settings are printed with another scale on the command line
    ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--print-config", "--scale", "2"};
    SettingsIn(options, config.path);
    const auto result = testsupport::RunProcess(options);

    // Then it ends with status 0, having printed the settings in force as a template
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    const std::string& out = result.out;
    EXPECT_NE(out.find("# The settings file: " + (config.path / "vormlin" / "vormlin.conf").string() + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("# (from the command line)\nscale = 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("# (from the settings file, line 3)\nfullscreen = yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nvolume = 20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\npixels = 4:3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nscreenshot = PrintScreen, F12, Ctrl+F5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n# Up = w\n"), std::string::npos) << out;
    // And the damaged line got a warning with its number
    EXPECT_NE(result.err.find("vormlin.conf:4: unknown setting 'zoom' in [window]; ignored"),
              std::string::npos)
        << result.err;

    // And the template, saved as the settings file, gives the same settings again without a warning
    WriteSettings(config.path, out);
    options.args = {"--print-config"};
    const auto again = testsupport::RunProcess(options);
    ASSERT_EQ(again.exitStatus, 0) << again.Describe();
    EXPECT_TRUE(again.err.empty()) << again.err;
    EXPECT_NE(again.out.find("\nscale = 2\n"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("\nfullscreen = yes\n"), std::string::npos) << again.out;
}

TEST(PrintConfig, WithoutASettingsFileShowsTheDefaults) {
    TemporaryDirectory config("vormlin-print-config");
    ASSERT_FALSE(config.path.empty());
    ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--print-config"};
    SettingsIn(options, config.path);
    const auto result = testsupport::RunProcess(options);
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_NE(result.out.find("(not there: these are the defaults)"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nscale = 3\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\nvolume = 100\n"), std::string::npos) << result.out;
}

TEST(WindowSettings, ScreenshotKeysSaveIntoTheDirectoryOfTheSettingsWithTheirAspect) {
    if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(InstalledInPath("xdotool")) << "xdotool is needed to press keys in the window";

    // Given a virtual X server of the test's own
    VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");

    // And a game directory, and settings that put screenshots into a
    // directory of their own (and say nothing of the upscaled copy), with one damaged line
    TemporaryDirectory gameDir("vormlin-window-settings");
    ASSERT_FALSE(gameDir.path.empty());
    const fs::path fixtures = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "window";
    for (const auto& entry : fs::directory_iterator(fixtures))
        fs::copy_file(entry.path(), gameDir.path / entry.path().filename());
    const fs::path configHome = gameDir.path / "config";
    WriteSettings(configHome,
                  "[window]\nscale = 2\n[screenshots]\ndirectory = shots\n# and the 4:3 copy, by default\n"
                  "[keys]\nUp = nowhere\n");

    // When the program runs in a window there
    ProcessOptions gameOptions = display.GameIn(gameDir.path, {"/NOLOGO", "/NOSOUND"});
    SettingsIn(gameOptions, configHome);
    BackgroundProcess game(gameOptions);
    ASSERT_TRUE(game.Result().started) << game.Result().err;

    std::string why;
    const std::string windowId = display.GameWindow(why);
    ASSERT_FALSE(windowId.empty()) << why << "\n--- game ---\n" << game.Err();
    // Then the window opened at the scale of the settings, whose damaged line only got a warning
    const auto geometry = display.Xdotool({"getwindowgeometry", windowId});
    EXPECT_NE(geometry.out.find("640x480"), std::string::npos) << geometry.out;
    EXPECT_TRUE(WaitFor([&] { return game.Err().find("vormlin.conf:7: Up: 'nowhere'") != std::string::npos; },
                        5000, 20))
        << game.Err();

    // And when F12, then Ctrl+F5 are pressed in it, once the game is past its start-up
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(display.Xdotool({"windowfocus", "--sync", windowId}).exitStatus, 0);
    const fs::path shots = gameDir.path / "shots";
    for (const char* key : {"F12", "ctrl+F5"}) {
        const auto pressed = display.Xdotool({"key", key});
        ASSERT_EQ(pressed.exitStatus, 0) << pressed.Describe();
        // (each waits for its own, so that the two cannot come in either order)
        const fs::path expected =
            shots / (std::string(key) == "F12" ? "vormlin-0001-4x3.png" : "vormlin-0002-4x3.png");
        ASSERT_TRUE(WaitFor([&] { return testsupport::ReadPng(expected.string()).ok; }, 10000, 50))
            << key << ": no screenshot; game said: " << game.Err();
    }

    // Then each saved the 320x200 indexed picture with its 4:3 pixel shape, and a 1280x960 copy
    for (const char* name : {"vormlin-0001", "vormlin-0002"}) {
        const testsupport::PngImage shot =
            testsupport::ReadPng((shots / (std::string(name) + ".png")).string());
        ASSERT_TRUE(shot.ok) << shot.error;
        EXPECT_EQ(shot.widthPx, 320);
        EXPECT_EQ(shot.heightPx, 200);
        EXPECT_TRUE(shot.indexed());
        EXPECT_TRUE(shot.hasPhys);
        EXPECT_EQ(shot.physX, 6u);
        EXPECT_EQ(shot.physY, 5u);
        EXPECT_EQ(shot.physUnit, 0);
        const testsupport::PngImage copy =
            testsupport::ReadPng((shots / (std::string(name) + "-4x3.png")).string());
        ASSERT_TRUE(copy.ok) << copy.error;
        EXPECT_EQ(copy.widthPx, 1280);
        EXPECT_EQ(copy.heightPx, 960);
    }
    EXPECT_FALSE(fs::exists(shots / "vormlin-0003.png"));
    EXPECT_FALSE(fs::exists(gameDir.path / "vormlin-0001.png"));
    EXPECT_TRUE(game.Running()) << game.Err();
}

}  // namespace
