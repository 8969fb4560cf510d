// A game played in the real window and recorded (--record), then replayed
// headless and in the window (--replay): under a virtual X server of the
// test's own, real key presses (xdotool) start a game in a corridor of traps,
// lose the three lives, enter a name in the best scores and leave through the
// menu, while the enemy wanders at random in a hall of its own. Every
// screenshot taken while recording is a `shot` line of the script; the
// headless replay on the script's clock must give each of them pixel for
// pixel, the same score file byte for byte and the same exit banner, and the
// window replay the same again, capture for capture. The failure messages of
// the game-over screen are placed by the random generator, seeded from the
// clock at start and drawn from by the enemy's every move: a replay one
// second off gives another screen. A recording from someone else writes only
// new files, by their names alone, into the screenshot directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::InstalledInPath;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::ReadBytes;
using testsupport::RunProcess;
using testsupport::TemporaryDirectory;
using testsupport::VirtualDisplay;
using testsupport::WaitFor;
using testsupport::WriteFile;

const fs::path FixtureDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "record";

void CopyFixtures(const fs::path& into) {
    for (const auto& entry : fs::directory_iterator(FixtureDir)) {
        fs::copy_file(entry.path(), into / entry.path().filename());
    }
}

std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool CompletePng(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return bytes.size() >= 20 && std::string(bytes.end() - 8, bytes.end() - 4) == "IEND";
}

// How two screens differ, in words; empty when they are the same picture.
std::string Difference(const fs::path& seenPath, const fs::path& expectedPath) {
    const auto seen = testsupport::ReadPng(seenPath.string());
    const auto expected = testsupport::ReadPng(expectedPath.string());
    if (!seen.ok) return seen.error;
    if (!expected.ok) return expected.error;
    if (seen.widthPx != expected.widthPx || seen.heightPx != expected.heightPx) return "another size";
    if (seen.palette != expected.palette) return "another palette";
    const auto differing =
        std::inner_product(seen.indices.begin(), seen.indices.end(), expected.indices.begin(), std::size_t{0},
                           std::plus<>(), std::not_equal_to<>());
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ";
}

// The files a script's `shot` lines name, in order.
std::vector<std::string> ShotNames(const std::string& script) {
    std::vector<std::string> names;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("shot ", 0) == 0) names.push_back(line.substr(5));
    }
    return names;
}

// The script with `cells NAME` after its `shot AFTER` line.
std::string WithCellsAfter(const std::string& script, const std::string& after, const std::string& name) {
    const std::string shot = "shot " + after + "\n";
    std::string copy = script;
    const auto at = copy.find(shot);
    if (at != std::string::npos) copy.insert(at + shot.size(), "cells " + name + "\n");
    return copy;
}

ProcessResult Headless(const fs::path& dir, const std::string& script, const std::string& clock) {
    ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--headless", "--script", script, "--clock", clock, "/NOLOGO"};
    options.workingDir = dir.string();
    options.timeoutMs = 60000;
    return RunProcess(options);
}

// The time of day one second later.
std::string SecondLater(const std::string& clock) {
    int h = 0, m = 0, s = 0, cc = 0;
    std::sscanf(clock.c_str(), "%d:%d:%d.%d", &h, &m, &s, &cc);
    const int total = ((h * 60 + m) * 60 + s + 1) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", total / 3600, total / 60 % 60, total % 60, cc);
    return text;
}

TEST(WindowRecord, ARecordedGameReplaysHeadlessAndInTheWindowToTheSameScreensAndScores) {
    if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(InstalledInPath("xdotool")) << "xdotool is needed to press keys in the window";

    // Given the menu and the level as a headless run shows them
    TemporaryDirectory referenceDir("vormlin-record");
    ASSERT_FALSE(referenceDir.path.empty());
    CopyFixtures(referenceDir.path);
    WriteFile(referenceDir.path / "reference.script",
              "wait 6\nshot menu.png\nkey s\nwait 8\nshot level.png\n");
    const auto reference = Headless(referenceDir.path, "reference.script", "12:00:00.00");
    ASSERT_EQ(reference.exitStatus, 0) << reference.Describe();

    // And a virtual X server of the test's own
    VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");

    // When a game is played in the window and recorded
    TemporaryDirectory windowDir("vormlin-record");
    ASSERT_FALSE(windowDir.path.empty());
    CopyFixtures(windowDir.path);
    BackgroundProcess game(
        display.GameIn(windowDir.path, {"--scale", "2", "--record", "game.script", "/NOLOGO"}));
    ASSERT_TRUE(game.Result().started) << game.Result().err;
    std::string why;
    const std::string windowId = display.FocusedGameWindow(why);
    ASSERT_FALSE(windowId.empty()) << why << "\n--- game ---\n" << game.Err();

    int shots = 0;
    // PrintScreen, and the picture it saved (empty when none came).
    const auto screenshot = [&]() -> fs::path {
        char name[32];
        std::snprintf(name, sizeof name, "vormlin-%04d.png", ++shots);
        const fs::path shot = windowDir.path / name;
        if (display.Xdotool({"key", "Print"}).exitStatus != 0) return {};
        if (!WaitFor([&] { return CompletePng(shot) || !game.Running(); }, 10000, 20) || !CompletePng(shot))
            return {};
        return shot;
    };
    // PrintScreen until the window shows the reference picture.
    const auto awaitScreen = [&](const std::string& picture) -> std::string {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string difference = "no screenshot";
        do {
            const fs::path shot = screenshot();
            if (shot.empty()) return "PrintScreen saved nothing";
            difference = Difference(shot, referenceDir.path / picture);
            if (difference.empty()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } while (std::chrono::steady_clock::now() < deadline);
        return difference;
    };
    const auto keys = [&](std::vector<std::string> names) {
        std::vector<std::string> args = {"key", "--delay", "150"};
        args.insert(args.end(), names.begin(), names.end());
        return display.Xdotool(args).exitStatus;
    };

    ASSERT_EQ(awaitScreen("menu.png"), "") << game.Err();
    ASSERT_EQ(keys({"s"}), 0);
    ASSERT_EQ(awaitScreen("level.png"), "") << game.Err();
    // Down, up and down the corridor, three times into the traps, and a name.
    ASSERT_EQ(keys({"s", "w", "s", "d", "d", "d", "r", "e", "c", "Return"}), 0);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const fs::path gameOver = screenshot();
    ASSERT_FALSE(gameOver.empty()) << game.Err();
    const std::string gameOverName = gameOver.filename().string();
    ASSERT_EQ(keys({"space"}), 0);
    ASSERT_EQ(awaitScreen("menu.png"), "") << game.Err();
    ASSERT_EQ(keys({"Escape"}), 0);
    ASSERT_TRUE(game.Wait(15000)) << "still running after Escape on the menu";
    ASSERT_EQ(game.Result().exitStatus, 0) << game.Result().Describe();

    // Then the script names its clock and every screenshot, and ends with quit
    const std::string script = ReadText(windowDir.path / "game.script");
    const auto clockAt = script.find("\n# clock ");
    ASSERT_NE(clockAt, std::string::npos) << script;
    const std::string clock = script.substr(clockAt + 9, 11);
    EXPECT_NE(script.find("vormlin --headless --script game.script --clock " + clock + " /NOLOGO"),
              std::string::npos)
        << script;
    const std::vector<std::string> shotNames = ShotNames(script);
    EXPECT_EQ(static_cast<int>(shotNames.size()), shots) << script;
    EXPECT_EQ(script.substr(script.size() - 5), "quit\n");
    const std::string replayScript = WithCellsAfter(script, gameOverName, "over.txt");
    const std::string scores = ReadText(windowDir.path / "TOPSCORE.ASC");
    EXPECT_NE(scores.find("rec"), std::string::npos) << scores;

    // And a headless run of it on that clock shows every screenshot's picture,
    // ends on the same banner and writes the same score file
    TemporaryDirectory headlessDir("vormlin-record");
    ASSERT_FALSE(headlessDir.path.empty());
    CopyFixtures(headlessDir.path);
    WriteFile(headlessDir.path / "game.script", replayScript);
    const auto headless = Headless(headlessDir.path, "game.script", clock);
    ASSERT_EQ(headless.exitStatus, 0) << headless.Describe();
    EXPECT_EQ(headless.out, game.Result().out);
    EXPECT_EQ(ReadText(headlessDir.path / "TOPSCORE.ASC"), scores);
    for (const std::string& name : shotNames) {
        EXPECT_EQ(Difference(windowDir.path / name, headlessDir.path / name), "") << name;
    }
    const std::string cells = ReadText(headlessDir.path / "over.txt");
    EXPECT_NE(cells.find("Press SPACE to go back to the title..."), std::string::npos) << cells;

    // But not one second off: the random generator is seeded from the clock
    TemporaryDirectory offDir("vormlin-record");
    ASSERT_FALSE(offDir.path.empty());
    CopyFixtures(offDir.path);
    WriteFile(offDir.path / "game.script", replayScript);
    const auto off = Headless(offDir.path, "game.script", SecondLater(clock));
    ASSERT_EQ(off.exitStatus, 0) << off.Describe();
    EXPECT_NE(ReadBytes(offDir.path / gameOverName), ReadBytes(headlessDir.path / gameOverName));

    // And the window replays it to the same captures, byte for byte
    TemporaryDirectory replayDir("vormlin-record");
    ASSERT_FALSE(replayDir.path.empty());
    CopyFixtures(replayDir.path);
    WriteFile(replayDir.path / "game.script", replayScript);
    ProcessOptions replayOptions =
        display.GameIn(replayDir.path, {"--scale", "2", "--replay", "game.script", "/NOLOGO"});
    replayOptions.timeoutMs = 120000;
    const auto replay = RunProcess(replayOptions);
    ASSERT_EQ(replay.exitStatus, 0) << replay.Describe();
    EXPECT_EQ(replay.out, headless.out);
    EXPECT_EQ(ReadText(replayDir.path / "TOPSCORE.ASC"), scores);
    for (const std::string& name : shotNames) {
        EXPECT_EQ(ReadBytes(replayDir.path / name), ReadBytes(headlessDir.path / name)) << name;
    }
    EXPECT_EQ(ReadText(replayDir.path / "over.txt"), cells);
}

TEST(WindowRecord, ASharedRecordingWritesOnlyNewFilesIntoTheScreenshotDirectory) {
    if (!InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    // Given a recording from someone else whose captures aim at the player's
    // shell start-up file, out of the directory, at the game's score table,
    // and at a name already taken, beside a capture by a plain name
    TemporaryDirectory dir("vormlin-shared");
    ASSERT_FALSE(dir.path.empty());
    const fs::path game = dir.path / "game";
    fs::create_directories(game);
    CopyFixtures(game);
    const fs::path bashrc = dir.path / ".bashrc";
    WriteFile(bashrc, "# the player's own\n");
    WriteFile(game / "taken.cells", "kept\n");
    const std::string scores = ReadText(game / "TOPSCORE.ASC");
    WriteFile(game / "shared.script", "wait 1\ncells " + bashrc.string() +
                                          "\ncells ../.bashrc\ncells TOPSCORE.ASC\ncells taken.cells\n"
                                          "cells taken.cells\nshot menu.png\nquit\n");
    VirtualDisplay display;
    ASSERT_EQ(display.Ready(), "");
    // When it is replayed in the window
    ProcessOptions options = display.GameIn(game, {"--replay", "shared.script", "/NOLOGO"});
    options.timeoutMs = 60000;
    const auto replay = RunProcess(options);
    // Then it runs to its end, every capture but the plain names refused with its line
    ASSERT_EQ(replay.exitStatus, 0) << replay.Describe();
    const std::string why =
        "is not written: a replay's capture is a file name alone, written into the "
        "screenshot directory\n";
    EXPECT_NE(replay.err.find("shared.script:2: error: the capture '" + bashrc.string() + "' " + why),
              std::string::npos)
        << replay.err;
    EXPECT_NE(replay.err.find("shared.script:3: error: the capture '../.bashrc' " + why), std::string::npos)
        << replay.err;
    EXPECT_NE(replay.err.find("shared.script:4: error: the capture 'TOPSCORE.ASC' is not written: it would "
                              "replace the game's own file 'TOPSCORE.ASC'\n"),
              std::string::npos)
        << replay.err;
    // And nothing of the player's or the game's changed; each capture is a new file
    EXPECT_EQ(ReadText(bashrc), "# the player's own\n");
    EXPECT_EQ(ReadText(game / "TOPSCORE.ASC"), scores);
    EXPECT_EQ(ReadText(game / "taken.cells"), "kept\n");
    EXPECT_EQ(ReadText(game / "taken-2.cells"), ReadText(game / "taken-3.cells"));
    EXPECT_NE(ReadText(game / "taken-2.cells"), "");
    EXPECT_TRUE(CompletePng(game / "menu.png"));
}

}  // namespace
