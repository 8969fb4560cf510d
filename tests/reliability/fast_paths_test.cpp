// The turn loop repaints the status lines on every pass, so the console paints
// a cell eight pixels at a time and prints whole numbers without printf. These
// tests hold those quick ways to exactly what the slow ones gave: every glyph
// in every colour pixel for pixel, a repaint of the same cell changing nothing,
// and every whole number with all its digits. And the headless run moves its
// clock on over the waiting loops' idle passes: the same run, capture for
// capture, as one that makes every pass.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "console/console.h"
#include "frontend/program.h"
#include "host/common/system/posix_game_files.h"
#include "host/headless/headless_host.h"
#include "reliability/reliability_support.h"
#include "support/parsed_script.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

// The pixel the font gives for a cell showing `code`: the colour on ink, 0 elsewhere.
std::uint8_t FontPixel(int code, int xPx, int yPx, int colour) {
    const std::uint8_t row = console::Font8x8()[static_cast<std::size_t>(code * 8 + yPx)];
    return (row & (0x80 >> xPx)) != 0 ? static_cast<std::uint8_t>(colour) : 0;
}

TEST(CellPainting, PaintsEveryGlyphInEveryColourPixelForPixel) {
    for (int colour : {1, 7, 15, 32, 200, 255}) {
        // Given the picture, full of another colour
        testsupport::TestHost host;
        console::Console console(host);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.FillBox(0, 0, 319, 199, 99);
        // When every character is printed in this colour, one to a cell
        console.SetTextColour(static_cast<float>(colour));
        for (int code = 0; code < 256; ++code) {
            console.SetCursor(static_cast<float>(1 + code / 40), static_cast<float>(1 + code % 40));
            console.PrintText(std::string(1, static_cast<char>(code)));
        }
        // Then each cell holds exactly its glyph's pixels
        for (int code = 0; code < 256; ++code) {
            const int x0 = (code % 40) * 8;
            const int y0 = (code / 40) * 8;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(console.Picture()[static_cast<std::size_t>((y0 + y) * 320 + x0 + x)],
                              FontPixel(code, x, y, colour))
                        << "code " << code << " colour " << colour << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(CellPainting, RepaintingACellWithWhatItShowsChangesNothing) {
    // Given a status line printed once
    testsupport::TestHost host;
    console::Console console(host);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetCursor(24, 3);
    console.SetTextColour(15);
    console.PrintText("LIVES:  3");
    const std::uint64_t printed = console.ScreenVersion();
    // When it is printed again just so
    console.SetCursor(24, 3);
    console.PrintText("LIVES:  3");
    // Then the screen has not changed; in another colour it has
    EXPECT_EQ(console.ScreenVersion(), printed);
    console.SetCursor(24, 3);
    console.SetTextColour(14);
    console.PrintText("LIVES:  3");
    EXPECT_GT(console.ScreenVersion(), printed);
}

std::string PrintfDigits(double magnitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", magnitude);
    return text;
}

TEST(StatusNumbers, WholeNumbersShowAllTheirDigits) {
    const float values[] = {
        0.0f,  1.0f,  7.0f,    120.0f, 99999.0f, 100000.0f, 16777216.0f, 2147483648.0f, 999999986991104.0f,
        1e15f, 1e16f, 1.5e30f, 3.4e38f};
    for (float value : values) {
        // Given a whole number, and its negative
        for (float v : {value, -value}) {
            // When the game writes it as a text
            const std::string text = console::Console::NumberText(v);
            // Then it is the sign's place and every digit, as printf writes them
            const std::string expected =
                (v < 0 ? '-' : ' ') + PrintfDigits(std::fabs(static_cast<double>(v)));
            EXPECT_EQ(text, expected) << "value " << v;
        }
    }
}

TEST(StatusNumbers, FormattedFieldsShowAllTheirDigits) {
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {{0, "    0"},
                          {42, "   42"},
                          {99999, "99999"},
                          {100000, "%100000"},
                          {-5, "   -5"},
                          {2.5f, "    3"},
                          {1e15f, "%999999986991104"},
                          {1e16f, "%10000000272564224"}};
    for (const Case& c : cases) {
        // Given the text screen
        testsupport::TestHost host;
        console::Console console(host);
        console.SetScreenMode(console::ScreenMode::TextMode);
        // When a value is printed in a field of five places
        console.SetCursor(1, 1);
        console.PrintFormatted("#####", {c.value}, console::LineEnd::No);
        // Then the field shows it right-aligned, or with a percent sign when too wide
        std::string shown;
        for (std::size_t i = 0; i < std::string(c.shown).size(); ++i) {
            shown += static_cast<char>(console.TextCells()[i].code);
        }
        EXPECT_EQ(shown, c.shown) << "value " << c.value;
    }
}

// Every screen the game waits on, each for a while, with captures and keys at
// odd moments, the sound recorded, and the title's panels changing over
// midnight (the run starts at 23:59:50).
constexpr const char* LongWaitsScript = R"(wait 3
shot title.png
wait 47.0173
cells welcome-past-midnight.cells
wait 20.5
cells scores.cells
key I
wait 30.25
cells info.cells
key x
key D
wait 20
key SPACE
wait 2.2
key C
wait 25.001
cells credits.cells
key SPACE
wait 13.37
shot menu.png
key S
wait 10
wait 45.0042
cells level.cells
key q
wait 0.5
key d
wait 0.5
key d
wait 0.5
key d
wait 40.7
cells name.cells
type boB
wait 30.3
key ENTER
wait 40
cells prompt.cells
key SPACE
wait 20.55
shot back-on-the-title.png
wait 0.0005
)";

struct RunOutcome {
    std::int64_t endNs = 0;
    std::uint32_t randomState = 0;
    std::int64_t skippedPasses = 0;
    std::map<std::string, std::string> files;  // every file the run left, by name
};

// Plays the script through the whole program in `dir` (the bundled data, a
// level whose hero starts beside a trap), with idle passes skipped or made.
RunOutcome PlayInProcess(const fs::path& dir, bool skipIdlePasses) {
    for (const auto& entry : fs::directory_iterator(fs::path(VORMLIN_SOURCE_DIR) / "data"))
        fs::copy_file(entry.path(), dir / entry.path().filename());
    fs::copy_file(fs::path(VORMLIN_SOURCE_DIR) / "tests" / "e2e" / "screens" / "TRAP.LEV", dir / "TRAP.LEV");
    reliability::WriteBytes(dir / "NVLEVELS.LI", "1\r\nTRAP.LEV\r\n");

    host::common::Script script = testsupport::ParsedScript(LongWaitsScript);
    host::headless::HeadlessOptions options;
    options.startHundredths = (23 * 3600 + 59 * 60 + 50) * 100;
    options.scriptName = "long-waits.script";
    options.captureDir = dir.string();
    options.wavPath = (dir / "sound.wav").string();
    options.skipIdlePasses = skipIdlePasses;

    RunOutcome outcome;
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    {
        host::common::PosixGameFiles files;
        host::headless::HeadlessHost headless(std::move(script), options, files);
        play::Game game(headless);
        console::Console& console = game.console;
        try {
            frontend::RunProgram(game, "/NOLOGO");
        } catch (const console::ProgramEnd&) {
        }
        headless.FinishRecording();
        EXPECT_TRUE(headless.OutputsOk());
        outcome.endNs = headless.NowNs();
        outcome.randomState = console.RandomState();
        outcome.skippedPasses = headless.SkippedPasses();
    }
    fs::current_path(before);
    for (const auto& entry : fs::directory_iterator(dir))
        outcome.files[entry.path().filename().string()] = reliability::ReadBytes(entry.path());
    return outcome;
}

TEST(IdlePasses, SkippingThemGivesTheSameRunCaptureForCapture) {
    // Given the same long script on every screen, played making every idle
    // pass and skipping them
    reliability::ScratchDirectory made("idle-made");
    reliability::ScratchDirectory skipped("idle-skipped");
    const RunOutcome slow = PlayInProcess(made.Path(), false);
    const RunOutcome fast = PlayInProcess(skipped.Path(), true);
    EXPECT_EQ(slow.skippedPasses, 0);
    // (nearly all of the run's 400 seconds, at 1 or 2 ms a pass)
    EXPECT_GT(fast.skippedPasses, 100000);
    // Then both end at the same moment with the generator in the same state
    EXPECT_EQ(fast.endNs, slow.endNs);
    EXPECT_EQ(fast.randomState, slow.randomState);
    // And every capture, the recording and the score file are the same, byte for byte
    EXPECT_EQ(fast.files.size(), slow.files.size());
    for (const auto& [name, bytes] : slow.files) {
        const auto found = fast.files.find(name);
        ASSERT_NE(found, fast.files.end()) << name;
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
    for (const char* name : {"title.png", "welcome-past-midnight.cells", "scores.cells", "info.cells",
                             "credits.cells", "menu.png", "level.cells", "name.cells", "prompt.cells",
                             "back-on-the-title.png", "sound.wav", "TOPSCORE.ASC"}) {
        EXPECT_EQ(slow.files.count(name), 1u) << name << " was not written";
    }
    // And the name typed on the panel is in the table
    EXPECT_NE(slow.files.at("TOPSCORE.ASC").find("boB"), std::string::npos);
}

}  // namespace
