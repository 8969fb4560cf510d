// The window's start as a newcomer meets it: without a display the program
// ends at once with one line that says why and how to play without one, and
// never runs unseen; without a sound device it says so in one short line at
// most, and nothing at all with /NOSOUND; a level index not found where the
// program was started gets one line on where it looked and what was meant.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::InstalledInPath;
using testsupport::Lines;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;
using testsupport::TemporaryDirectory;
using testsupport::VirtualDisplay;

const fs::path FixtureDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "window";

TEST(WindowStart, WithoutADisplayEndsAtOnceWithOneLineThatSaysWhy) {
    // Given a game directory with its levels
    TemporaryDirectory gameDir("vormlin-no-display");
    ASSERT_FALSE(gameDir.path.empty());
    for (const auto& entry : fs::directory_iterator(FixtureDir)) {
        fs::copy_file(entry.path(), gameDir.path / entry.path().filename());
    }
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> unset;
        const char* problem;
    };
    const Case cases[] = {
        {"no display named",
         {},
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"X named by SDL_VIDEODRIVER, no display",
         {{"SDL_VIDEODRIVER", "x11"}},
         {"DISPLAY", "WAYLAND_DISPLAY"},
         "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"a display that is not there",
         {{"DISPLAY", ":7391"}},
         {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "the display (DISPLAY :7391) could not be opened"},
    };
    for (const Case& c : cases) {
        // When the program is started for a window there
        ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = {"/NOLOGO"};
        options.workingDir = gameDir.path.string();
        options.env = c.env;
        // No leak check for the few allocations the D-Bus library keeps to the end.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        options.env.emplace_back(
            "ASAN_OPTIONS",
            std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0");
        options.unsetEnv = c.unset;
        options.timeoutMs = 20000;
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = RunProcess(options);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        // Then it ends within a second with status 1, and nothing shown anywhere
        ASSERT_FALSE(result.timedOut) << c.what << ": it ran on without a display";
        EXPECT_EQ(result.exitStatus, 1) << c.what << "\n" << result.Describe();
        EXPECT_LT(elapsed, std::chrono::seconds(1)) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        // And one line says what is wrong and the ways to play without a display
        const auto lines = Lines(result.err);
        ASSERT_EQ(lines.size(), 1u) << c.what << "\n" << result.err;
        EXPECT_EQ(lines[0].rfind(std::string("vormlin: cannot open the window: ") + c.problem, 0), 0u)
            << lines[0];
        EXPECT_NE(lines[0].find("--headless"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("--terminal"), std::string::npos) << lines[0];
    }
}

class WindowStartOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(display_.Server().Result().started) << display_.Server().Result().err;
        ASSERT_TRUE(display_.WaitUntilNamed(10000));
        ASSERT_FALSE(display_.Name().empty()) << "the X server did not start: " << display_.ServerErr();
        ASSERT_FALSE(empty_.path.empty());
    }

    // The program in a window, started in a directory without a level index:
    // the game shows its message and ends by itself.
    ProcessResult RunWhereThereIsNoIndex(std::vector<std::string> args, bool systemSound) {
        ProcessOptions options = display_.GameIn(empty_.path, std::move(args));
        if (systemSound) {
            // The sound as the system has it (here: no device at all, as on CI).
            std::erase_if(options.env, [](const auto& entry) { return entry.first == "SDL_AUDIODRIVER"; });
            options.unsetEnv.push_back("SDL_AUDIODRIVER");
        }
        options.timeoutMs = 30000;
        return RunProcess(options);
    }

    VirtualDisplay display_;
    TemporaryDirectory empty_{"vormlin-no-index"};
};

TEST_F(WindowStartOnX, AMissingIndexGetsOneLineOnWhereTheProgramLooked) {
    struct Case {
        std::vector<std::string> args;
        const char* index;  // nullptr: no line expected
    };
    const Case cases[] = {
        {{"/NOSOUND"}, "'NVLEVELS.LI'"},
        {{"/NOSOUND", "/li:mine.li"}, "'MINE.LI'"},
        {{"--game-dir", ".", "/NOSOUND"}, nullptr},
    };
    for (const Case& c : cases) {
        // When the program runs in a window where there is no level index
        const ProcessResult result = RunWhereThereIsNoIndex(c.args, false);

        // Then the game shows its message and ends with status 0, as ever
        ASSERT_FALSE(result.timedOut) << result.Describe();
        EXPECT_EQ(result.exitStatus, 0) << result.Describe();
        EXPECT_EQ(result.out, "LEVEL INDEX FILE NOT FOUND!\n");
        const auto lines = Lines(result.err);
        if (c.index == nullptr) {
            // And a game directory that was named is the player's own business
            EXPECT_EQ(result.err, "");
            continue;
        }
        // And one line tells where the program looked, and of --user-dir
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("vormlin: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.index), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(fs::canonical(empty_.path).string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("--user-dir"), std::string::npos) << lines[0];
    }
}

TEST_F(WindowStartOnX, NoSoundDeviceIsOneShortLineAtMostAndNoneWithNoSound) {
    // When the program runs in a window with the system's own sound (there may be no device)
    const ProcessResult sound = RunWhereThereIsNoIndex({"--game-dir", "."}, true);
    const ProcessResult noSound = RunWhereThereIsNoIndex({"--game-dir", ".", "/NOSOUND"}, true);

    // Then with sound on, at most one short line is said, and it is the program's own
    ASSERT_EQ(sound.exitStatus, 0) << sound.Describe();
    const auto lines = Lines(sound.err);
    ASSERT_LE(lines.size(), 1u) << sound.err;
    if (!lines.empty()) {
        EXPECT_EQ(lines[0], "vormlin: no sound device: the game plays on silently");
    }
    // And with /NOSOUND nothing at all
    ASSERT_EQ(noSound.exitStatus, 0) << noSound.Describe();
    EXPECT_EQ(noSound.err, "");
}

}  // namespace
