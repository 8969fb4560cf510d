// The window's settings: the file read line by line, damaged lines warned
// about with their numbers and the defaults kept, the command line over the
// file, a file too large or not text read no further, and the template that
// --print-config writes read back to the same settings.

#include "host/common/program/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/keys.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using host::common::HostAction;
using host::common::ParseSettings;
using host::common::PixelShape;
using host::common::Renderer;
using host::common::SettingsRead;

SettingsRead Parsed(const std::string& text) {
    SettingsRead read;
    ParseSettings(text, "vormlin.conf", read);
    return read;
}

fs::path TempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("vormlin-settings-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> ScreenshotKeys(const host::common::Settings& settings) {
    std::vector<std::string> keys;
    for (const auto& binding : settings.actions) {
        if (binding.action == HostAction::Screenshot) keys.push_back(binding.hostKey);
    }
    return keys;
}

TEST(Settings, ReadsEverySection) {
    // Given a settings file that sets everything
    const SettingsRead read = Parsed(
        "# my settings\n"
        "[window]\n"
        "scale = 5\n"
        "fullscreen = yes\n"
        "pixels = square\n"
        "integer-scaling = on\n"
        "renderer = software\n"
        "\n"
        "[sound]\n"
        "volume = 40\n"
        "[screenshots]\n"
        "directory = /tmp/my shots\n"
        "upscaled-copy = true\r\n"
        "[keys]\n"
        "Up = w\n"
        "Keypad Enter = SPACE\n"
        "[actions]\n"
        "volume-up = Ctrl+Up, Keypad +\n"
        "screenshot = F11\n"
        "[gamepad]\n"
        "a = ENTER\n"
        "b = none\n");
    // Then each setting is taken, with no warning
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
    const auto& s = read.settings;
    EXPECT_EQ(s.scale, 5);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.pixels, PixelShape::Square);
    EXPECT_TRUE(s.integerScaling);
    EXPECT_EQ(s.renderer, Renderer::Software);
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(s.screenshotDir, "/tmp/my shots");
    EXPECT_TRUE(s.screenshotUpscaled);
    ASSERT_EQ(s.keys.size(), 2u);
    EXPECT_EQ(s.keys[0].hostKey, "Up");
    EXPECT_EQ(s.keys[0].gameKey, "w");
    EXPECT_EQ(s.keys[0].line, 15);
    EXPECT_EQ(s.keys[1].hostKey, "Keypad Enter");
    EXPECT_EQ(s.keys[1].gameKey, console::SpaceKey);
    // And an action's line replaces that action's keys only
    EXPECT_EQ(ScreenshotKeys(s), std::vector<std::string>{"F11"});
    std::vector<std::string> volumeUp;
    bool fullscreenKept = false;
    for (const auto& binding : s.actions) {
        if (binding.action == HostAction::VolumeUp) volumeUp.push_back(binding.hostKey);
        if (binding.action == HostAction::Fullscreen && binding.hostKey == "Alt+Return")
            fullscreenKept = true;
    }
    EXPECT_EQ(volumeUp, (std::vector<std::string>{"Ctrl+Up", "Keypad +"}));
    EXPECT_TRUE(fullscreenKept);
    // And a gamepad control is bound anew or taken off, the others kept
    bool aIsEnter = false;
    bool bBound = false;
    bool dpupIsW = false;
    for (const auto& binding : s.gamepad) {
        if (binding.control == "a") aIsEnter = binding.gameKey == console::EnterKey;
        if (binding.control == "b") bBound = true;
        if (binding.control == "dpup") dpupIsW = binding.gameKey == "w";
    }
    EXPECT_TRUE(aIsEnter);
    EXPECT_FALSE(bBound);
    EXPECT_TRUE(dpupIsW);
}

TEST(Settings, TheDefaultsBindNoExtraKeysAndTheUsualWindowKeys) {
    const SettingsRead read = Parsed("");
    const auto& s = read.settings;
    EXPECT_EQ(s.scale, 3);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.pixels, PixelShape::FourByThree);
    EXPECT_FALSE(s.integerScaling);
    EXPECT_EQ(s.renderer, Renderer::Auto);
    EXPECT_EQ(s.volume, 100);
    EXPECT_TRUE(s.screenshotDir.empty());
    // A screenshot comes with its copy in the 4:3 shape
    EXPECT_TRUE(s.screenshotUpscaled);
    // The arrows stay the game's own keys until they are bound
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(ScreenshotKeys(s), (std::vector<std::string>{"PrintScreen", "F12", "Ctrl+F5"}));
}

TEST(Settings, ADamagedLineIsWarnedAboutWithItsNumberAndTheDefaultKept) {
    struct Case {
        const char* text;
        const char* warning;  // a part of the one warning
    };
    const Case cases[] = {
        {"[window]\nscale = 0\n", "vormlin.conf:2: scale: '0' is not a whole number from 1 to 16; 3 is kept"},
        {"[window]\nscale = 3x\n", "vormlin.conf:2: scale:"},
        {"[window]\n\nfullscreen = maybe\n",
         "vormlin.conf:3: fullscreen: 'maybe' is not yes or no; no is kept"},
        {"[window]\npixels = 16:9\n", "4:3 or square; 4:3 is kept"},
        {"[window]\nrenderer = gpu\n", "auto, software or accelerated; auto is kept"},
        {"[sound]\nvolume = 101\n", "vormlin.conf:2: volume: '101' is not a whole number from 0 to 100"},
        {"[sound]\nvolume = -1\n", "from 0 to 100; 100 is kept"},
        {"[window]\nzoom = 2\n", "vormlin.conf:2: unknown setting 'zoom' in [window]; ignored"},
        {"[colours]\nred = 1\nblue = 2\n", "vormlin.conf:1: unknown section [colours]"},
        {"[window\n", "vormlin.conf:1: '[window' is not a [section]"},
        {"scale = 2\n", "vormlin.conf:1: 'scale' stands before any [section]"},
        {"[window]\njust words\n", "vormlin.conf:2: 'just words' is not NAME = VALUE"},
        {"[window]\n= 3\n", "vormlin.conf:2: a value without a name"},
        {"[keys]\nUp = north\n", "vormlin.conf:2: Up: 'north' is not one of the game's keys"},
        {"[actions]\nteleport = F2\n", "unknown setting 'teleport' in [actions]"},
        {"[gamepad]\nz = w\n", "unknown setting 'z' in [gamepad]"},
        {"[window]\nscale = 2\n# long\nscale = 4", nullptr},
    };
    for (const Case& c : cases) {
        // When the file is read
        const SettingsRead read = Parsed(c.text);
        if (c.warning == nullptr) {
            EXPECT_TRUE(read.warnings.empty()) << c.text;
            continue;
        }
        // Then there is one warning, and every setting keeps its default
        ASSERT_EQ(read.warnings.size(), 1u) << c.text;
        EXPECT_NE(read.warnings[0].find(c.warning), std::string::npos) << read.warnings[0];
        EXPECT_EQ(read.settings.scale, 3) << c.text;
        EXPECT_FALSE(read.settings.fullscreen) << c.text;
        EXPECT_EQ(read.settings.volume, 100) << c.text;
        EXPECT_TRUE(read.settings.keys.empty()) << c.text;
        EXPECT_EQ(ScreenshotKeys(read.settings).size(), 3u) << c.text;
    }
    // And a line beyond the longest allowed is passed over, the lines after it read
    const SettingsRead longLine = Parsed("[window]\n# " + std::string(2000, 'x') + "\nscale = 2\n");
    ASSERT_EQ(longLine.warnings.size(), 1u);
    EXPECT_NE(longLine.warnings[0].find("vormlin.conf:2: the line is longer than 1024"), std::string::npos);
    EXPECT_EQ(longLine.settings.scale, 2);
}

TEST(Settings, TheCommandLineGoesOverTheFile) {
    // Given a file with a scale, and full screen off
    SettingsRead read = Parsed("[window]\nscale = 5\nfullscreen = no\npixels = 4:3\n");
    // When the command line asks for another scale, full screen and square pixels
    const auto parsed = host::common::ParseCommandLine({"--scale", "2", "--fullscreen", "--square-pixels"});
    ASSERT_TRUE(parsed.Ok());
    host::common::ApplyCommandLine(parsed.Value(), read);
    // Then the command line wins
    EXPECT_EQ(read.settings.scale, 2);
    EXPECT_TRUE(read.settings.fullscreen);
    EXPECT_EQ(read.settings.pixels, PixelShape::Square);
    EXPECT_EQ(read.origins["window.scale"].from, host::common::SettingOrigin::From::CommandLine);
    // And a command line without them leaves the file's settings
    SettingsRead kept = Parsed("[window]\nscale = 5\n");
    host::common::ApplyCommandLine(host::common::ParseCommandLine({"/NOSOUND"}).Value(), kept);
    EXPECT_EQ(kept.settings.scale, 5);
    EXPECT_EQ(kept.origins["window.scale"].line, 2);
}

TEST(Settings, TheTemplateReadsBackToTheSameSettings) {
    // Given settings from a file and the command line
    SettingsRead read = Parsed(
        "[window]\ninteger-scaling = yes\n[sound]\nvolume = 30\n[screenshots]\ndirectory = shots\n"
        "[keys]\nUp = w\nKeypad 5 = SPACE\nF3 = F1\n[actions]\nsound-pause = Pause\nscreenshot = none\n"
        "[gamepad]\nx = none\ny = R\n");
    host::common::ApplyCommandLine(host::common::ParseCommandLine({"--scale", "4"}).Value(), read);
    // When the template is written and read again
    const std::string text = host::common::SettingsTemplate(read);
    const SettingsRead again = Parsed(text);
    // Then it says where each setting came from, and reads back without a warning to the same settings
    EXPECT_NE(text.find("# (from the command line)\nscale = 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# (from the settings file, line 4)\nvolume = 30\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# Up = w\n"), std::string::npos) << "the ready example of arrow keys";
    EXPECT_TRUE(again.warnings.empty()) << again.warnings.front();
    const auto& a = read.settings;
    const auto& b = again.settings;
    EXPECT_EQ(b.scale, 4);
    EXPECT_EQ(b.integerScaling, a.integerScaling);
    EXPECT_EQ(b.volume, 30);
    EXPECT_EQ(b.screenshotDir, "shots");
    ASSERT_EQ(b.keys.size(), 3u);
    for (std::size_t i = 0; i < b.keys.size(); ++i) {
        EXPECT_EQ(b.keys[i].hostKey, a.keys[i].hostKey);
        EXPECT_EQ(b.keys[i].gameKey, a.keys[i].gameKey);
    }
    ASSERT_EQ(b.actions.size(), a.actions.size());
    for (std::size_t i = 0; i < b.actions.size(); ++i) {
        EXPECT_EQ(b.actions[i].action, a.actions[i].action);
        EXPECT_EQ(b.actions[i].hostKey, a.actions[i].hostKey);
    }
    EXPECT_TRUE(ScreenshotKeys(b).empty());
    std::vector<std::string> padA;
    std::vector<std::string> padB;
    for (const auto& binding : a.gamepad) padA.push_back(binding.control + "=" + binding.gameKey);
    for (const auto& binding : b.gamepad) padB.push_back(binding.control + "=" + binding.gameKey);
    std::sort(padA.begin(), padA.end());
    std::sort(padB.begin(), padB.end());
    EXPECT_EQ(padB, padA);
}

TEST(Settings, TheFileIsFoundInTheUsualPlace) {
    using host::common::SettingsFilePath;
    EXPECT_EQ(SettingsFilePath("/cfg", "/home/me"), "/cfg/vormlin/vormlin.conf");
    EXPECT_EQ(SettingsFilePath(nullptr, "/home/me"), "/home/me/.config/vormlin/vormlin.conf");
    EXPECT_EQ(SettingsFilePath("relative", "/home/me"), "/home/me/.config/vormlin/vormlin.conf");
    EXPECT_EQ(SettingsFilePath("", "/home/me"), "/home/me/.config/vormlin/vormlin.conf");
    EXPECT_EQ(SettingsFilePath(nullptr, nullptr), "");
}

TEST(Settings, AFileThatIsMissingHugeNotTextOrNotAFileKeepsTheDefaults) {
    const fs::path dir = TempDir("files");
    testsupport::WriteFile(dir / "good.conf", "[window]\nscale = 6\n");
    testsupport::WriteFile(dir / "huge.conf", "[window]\nscale = 6\n" + std::string(70 * 1024, '#'));
    testsupport::WriteFile(dir / "binary.conf", std::string("[window]\nscale = 6\n\0\x01\x02", 23));
    ASSERT_EQ(::mkfifo((dir / "fifo.conf").c_str(), 0600), 0);
    fs::create_directories(dir / "dir.conf");
    struct Case {
        const char* name;
        int scale;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {"good.conf", 6, nullptr},
        {"missing.conf", 3, nullptr},
        {"huge.conf", 3, "larger than 64 KiB; it is not read, the defaults are kept"},
        {"binary.conf", 3, "not a text file; it is not read"},
        {"fifo.conf", 3, "not a plain file"},
        {"dir.conf", 3, "not a plain file"},
    };
    for (const Case& c : cases) {
        SettingsRead read;
        read.path = (dir / c.name).string();
        // When it is read (a FIFO without a writer would hold a plain read for ever)
        host::common::ReadSettingsFile(read);
        // Then the settings are its own or the defaults, with at most one warning
        EXPECT_EQ(read.settings.scale, c.scale) << c.name;
        if (c.warning == nullptr) {
            EXPECT_TRUE(read.warnings.empty()) << c.name;
        } else {
            ASSERT_EQ(read.warnings.size(), 1u) << c.name;
            EXPECT_NE(read.warnings[0].find(c.warning), std::string::npos) << read.warnings[0];
            EXPECT_EQ(read.warnings[0].find(read.path), 0u) << read.warnings[0];
        }
    }
    fs::remove_all(dir);
}

TEST(Settings, GameKeysByName) {
    using host::common::GameKeyForName;
    EXPECT_EQ(GameKeyForName("w"), "w");
    EXPECT_EQ(GameKeyForName("R"), "R");
    EXPECT_EQ(GameKeyForName("space"), console::SpaceKey);
    EXPECT_EQ(GameKeyForName("ENTER"), console::EnterKey);
    EXPECT_EQ(GameKeyForName("Esc"), console::EscapeKey);
    EXPECT_EQ(GameKeyForName("UP"), console::UpKey);
    EXPECT_EQ(GameKeyForName("F12"), console::FunctionKeys[11]);
    EXPECT_EQ(GameKeyForName("ww"), "");
    EXPECT_EQ(GameKeyForName(" "), "");
    EXPECT_EQ(host::common::NameOfGameKey(console::PageDownKey), "PGDN");
    EXPECT_EQ(host::common::NameOfGameKey("q"), "q");
}

}  // namespace
