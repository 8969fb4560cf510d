// The information pages and the credits page under the title band.

#include "frontend/pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "screen_probe.h"

namespace {

using probe::Span;

// Rows 9-25 around the tile lines, the same on both pages.
std::vector<Span> InfoFrame() {
    return {
        {9, 8, "Information / How to Play", 14},
        {11, 2, "Collect all stars to unlock the exit.", 10},
        {12, 2, "Kill enemies and pick up coins to gain", 10},
        {13, 2, "bonus points. An extra life is granted", 10},
        {14, 2, "each 10th level.", 10},
        {22, 17, "Controls", 14},
        {23, 2, "WASD - movement, R - retry, ESC - exit", 2},
        {24, 2, "Menu: ", 10},
        {24, 8, "SPACE - Back, A/D - switch pages", 2},
    };
}

std::vector<Span> InfoPage(int page) {
    std::vector<Span> runs = InfoFrame();
    const std::vector<Span> tiles =
        page == 0 ? std::vector<Span>{
                        {16, 3, "# WALLS", 8},
                        {16, 10, " are indesctuctible obstacles", 2},
                        {17, 3, "D DOORS", 7},
                        {17, 10, " can be unlocked with a key", 2},
                        {18, 3, "~", 3},
                        {18, 4, " walk into a ", 2},
                        {18, 17, "BARRIER", 3},
                        {18, 24, " to break it", 2},
                        {19, 3, "k KEYS", 14},
                        {19, 9, " are required to unlock doors", 2},
                        {20, 3, "%", 10},
                        {20, 4, " don't cross ", 2},
                        {20, 17, "TRAPS", 10},
                        {20, 22, " to avoid death", 2},
                    }
                  : std::vector<Span>{
                        {16, 3, "* STARS", 9},
                        {16, 10, " unlock the level exit", 2},
                        {17, 3, "$ COINS", 2},
                        {17, 10, " give you extra points", 2},
                        {18, 3, "@", 15},
                        {18, 4, " our glorious ", 2},
                        {18, 18, "HERO", 15},
                        {19, 3, "& ENEMIES", 4},
                        {19, 12, " are hunting for you", 2},
                        {20, 3, "L EXIT", 15},
                        {20, 9, " to the next level", 2},
                    };
    runs.insert(runs.end(), tiles.begin(), tiles.end());
    return runs;
}

std::vector<Span> Credits() {
    return {
        {9, 17, "Credits", 14},
        {11, 2, "Logo reader written from the public", 10},
        {12, 2, "BMP format description for our logo.", 10},
        {14, 2, "Send your own levels via email and you", 2},
        {15, 2, "might see them in the next release.", 2},
        {17, 2, "    Code & Design    BMP Image Reader", 6},
        {18, 2, "     Vormlin Team    BMP format notes", 12},
        {20, 17, "Feedback", 6},
        {21, 8, "levels@vormlin.example.org", 12},
        {23, 2, "Press ", 2},
        {23, 8, "SPACE", 10},
        {23, 13, " to return to the game menu", 2},
    };
}

class Pages : public ::testing::Test {
protected:
    Pages() : console(host) {
        console.SetScreenMode(console::ScreenMode::PictureMode);
        // Something of an earlier screen in the rows the pages use.
        for (int row = 9; row <= 25; ++row) {
            console.SetCursor(static_cast<float>(row), 1);
            console.PrintText(std::string(40, 'x'));
        }
    }

    // Looks at rows 9-25 at `seconds` and expects `runs` there.
    void ExpectAt(double seconds, std::vector<Span> runs, std::string what) {
        host.LookAt(seconds, [runs = std::move(runs), what = std::move(what)](console::Console& seen) {
            EXPECT_EQ(probe::Mismatches(seen, runs, 9, 25), std::vector<std::string>{}) << what;
        });
    }

    probe::WatchingHost host;
    console::Console console;
};

TEST_F(Pages, InformationOpensOnTheFirstPageAndSwitchesWithAAndD) {
    // Given the keys: A on the first page, D, D on the last page, A, then lower-case d and a
    host.TypeAt(1, "A");
    host.TypeAt(2, "D");
    host.TypeAt(3, "D");
    host.TypeAt(4, "A");
    host.TypeAt(5, "d");
    host.TypeAt(6, "a");
    host.TypeAt(7, " ");
    ExpectAt(0.5, InfoPage(0), "opened");
    ExpectAt(1.5, InfoPage(0), "A on the first page");
    ExpectAt(2.5, InfoPage(1), "D");
    ExpectAt(3.5, InfoPage(1), "D on the last page");
    ExpectAt(4.5, InfoPage(0), "A");
    ExpectAt(5.5, InfoPage(1), "d");
    ExpectAt(6.5, InfoPage(0), "a");
    // When the information is shown until SPACE
    frontend::InfoPages(console);
    // Then each page showed whole at its time, and SPACE ended the pages
    EXPECT_EQ(host.LooksTaken(), 7u);
    EXPECT_GE(host.nowNs, 7'000'000'000);
    EXPECT_LT(host.nowNs, 7'100'000'000);
}

TEST_F(Pages, InformationIgnoresOtherKeys) {
    // Given keys that are not page keys, extended keys among them
    host.TypeAllAt(1, {"x", "S", "\x1b", std::string("\0H", 2), "1"});
    host.TypeAt(2, " ");
    ExpectAt(1.5, InfoPage(0), "after other keys");
    // When the information is shown
    frontend::InfoPages(console);
    // Then the first page stayed until SPACE
    EXPECT_EQ(host.LooksTaken(), 1u);
    EXPECT_EQ(console.KeysWaiting(), 0u);
}

TEST_F(Pages, CreditsShowTheMakersAndIgnoreEveryKeyButSpace) {
    // Given Escape and other keys, then SPACE
    host.TypeAllAt(1, {"\x1b", "S", "c", std::string("\0K", 2)});
    host.TypeAt(3, " ");
    ExpectAt(0.5, Credits(), "opened");
    ExpectAt(2, Credits(), "after Escape");
    // When the credits are shown
    frontend::CreditsPage(console);
    // Then they stayed until SPACE
    EXPECT_EQ(host.LooksTaken(), 2u);
    EXPECT_GE(host.nowNs, 3'000'000'000);
}

TEST_F(Pages, CreditedNamesStandUnderTheirHeadings) {
    // Given the credits page shown
    host.TypeAt(1, " ");
    std::string headings;
    std::string names;
    host.LookAt(0.5, [&](console::Console& seen) {
        headings = probe::CellText(seen, 17, 1, 40);
        names = probe::CellText(seen, 18, 1, 40);
    });
    frontend::CreditsPage(console);
    // Then the maker's name lies within "Code & Design" and the source within "BMP Image Reader"
    const auto within = [](const std::string& row, std::string_view part, std::string_view heading,
                           const std::string& headingRow) {
        const std::size_t partStart = row.find(part);
        const std::size_t headingStart = headingRow.find(heading);
        return partStart != std::string::npos && headingStart != std::string::npos &&
               partStart >= headingStart && partStart + part.size() <= headingStart + heading.size();
    };
    EXPECT_TRUE(within(names, "Vormlin Team", "Code & Design", headings)) << names;
    EXPECT_TRUE(within(names, "BMP format notes", "BMP Image Reader", headings)) << names;
    EXPECT_EQ(headings.find("Code & Design"), 5u);      // columns 6-18
    EXPECT_EQ(headings.find("BMP Image Reader"), 22u);  // columns 23-38
}

}  // namespace
