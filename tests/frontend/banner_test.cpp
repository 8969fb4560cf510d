// The exit banner on the text screen.

#include "frontend/banner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "screen_probe.h"
#include "support/test_host.h"

namespace {

// The line-drawing characters of the banner, by their look.
std::string Cp437(std::string_view utf8) {
    static const std::map<std::string_view, std::uint8_t> boxes = {
        {"╔", 201}, {"╗", 187}, {"║", 186}, {"╟", 199}, {"╢", 182}, {"╚", 200}, {"╝", 188},
        {"═", 205}, {"─", 196}, {"╤", 209}, {"│", 179}, {"┼", 197}, {"╧", 207},
    };
    std::string codes;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            codes += utf8[i++];
            continue;
        }
        const std::string_view glyph = utf8.substr(i, 3);  // every box character is three bytes
        codes += static_cast<char>(boxes.at(glyph));
        i += 3;
    }
    return codes;
}

std::string Times(int count, std::string_view piece) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

struct TextRun {
    int row = 0;
    int column = 0;
    std::string text;  // code page 437
    int colour = 0;
};

// The finished banner, run by run; every other cell of rows 1-6 is blank.
std::vector<TextRun> ExpectedBanner() {
    const int A = 10;
    const int B = 2;
    return {
        {1, 2, Cp437("╔" + Times(27, "═") + "╤"), A},
        {1, 31, Cp437(Times(48, "═")), A},
        {1, 79, Cp437("╗"), B},
        {2, 2, Cp437("║"), A},
        {2, 4, "Nyxa ", 8},
        {2, 9, "Vormlin ", 9},
        {2, 17, " version 1.3 ", 3},
        {2, 30, Cp437("│"), B},
        {2, 31, " ", 3},
        {2, 32, "(C) 2026 The Vormlin Team  ", 2},
        {2, 59, "vormlin.example.org", 9},
        {2, 79, Cp437("║"), B},
        {3, 2, Cp437("╟"), A},
        {3, 3, Cp437(Times(27, "─") + "┼" + Times(48, "─") + "╢"), B},
        {4, 2, Cp437("║"), A},
        {4, 6, "Make your own levels!", 14},
        {4, 30, Cp437("│"), B},
        {4, 32, "Write via email:   ", 2},
        {4, 51, "levels@vormlin.example.org", 9},
        {4, 79, Cp437("║"), B},
        {5, 2, Cp437("╚" + Times(27, "═") + "╧" + Times(48, "═") + "╝"), B},
    };
}

class ExitBanner : public ::testing::Test {
protected:
    ExitBanner() : console(host) {}
    testsupport::TestHost host;
    console::Console console;
};

TEST_F(ExitBanner, DrawsTheFramedBannerOnTheTextScreen) {
    // Given the menu's picture with something on it
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetTextColour(12);
    console.PrintLine("left over");
    // When the banner is shown
    frontend::ShowExitBanner(console);
    // Then the text screen holds exactly the banner's characters in their colours
    ASSERT_EQ(console.Mode(), console::ScreenMode::TextMode);
    std::vector<std::vector<bool>> covered(7, std::vector<bool>(console::TextColumns + 1, false));
    for (const TextRun& run : ExpectedBanner()) {
        for (std::size_t i = 0; i < run.text.size(); ++i) {
            const int column = run.column + static_cast<int>(i);
            const console::TextCell& cell = probe::TextCellAt(console, run.row, column);
            EXPECT_EQ(cell.code, static_cast<std::uint8_t>(run.text[i])) << run.row << "," << column;
            if (run.text[i] != ' ') {
                EXPECT_EQ(cell.colour, run.colour) << run.row << "," << column;
            }
            covered[static_cast<std::size_t>(run.row)][static_cast<std::size_t>(column)] = true;
        }
    }
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= console::TextColumns; ++column) {
            if (covered[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]) continue;
            EXPECT_EQ(console.CellChar(row, column), ' ') << row << "," << column;
        }
    }
}

TEST_F(ExitBanner, LeavesTheCursorBelowTheBannerInLightGrey) {
    // Given the picture mode in another colour
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetTextColour(14);
    // When the banner is shown
    frontend::ShowExitBanner(console);
    // Then what follows is printed at row 6, column 1, in colour 7
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(console.CursorColumn(), 1);
    EXPECT_EQ(console.TextColour(), 7);
}

}  // namespace
