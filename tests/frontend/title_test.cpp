// The title animation and the main menu: its two panels, its keys, and the
// pages and the banner it leads to.

#include "frontend/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "play/game.h"
#include "screen_probe.h"

namespace {

using probe::Span;

std::vector<Span> Welcome() {
    return {
        {9, 2, "Welcome to the zuve corners of Ombrea!", 10},
        {11, 3, "Get through the numerous arenas and", 2},
        {12, 5, "collect all the stars of Ombrea!", 2},
        {14, 13, "S", 11},
        {14, 14, " > Start Game", 3},
        {16, 13, "I", 11},
        {16, 14, " > Information", 3},
        {18, 13, "C", 11},
        {18, 14, " > Credits", 3},
        {20, 11, "ESC", 11},
        {20, 14, " > Exit", 3},
        {23, 7, "(C) 2026 The Vormlin Team  ", 9},
        {24, 11, "vormlin.example.org", 9},
    };
}

// The texts of the best-score panel live here while the runs point at them.
struct ScoresPanel {
    std::vector<std::string> texts;
    std::vector<Span> runs;
};

ScoresPanel TopScores(const scores::ScoreTable& table) {
    ScoresPanel panel;
    panel.texts.reserve(3 * scores::ScoreTableSize);
    panel.runs = {
        {9, 7, "* Top Vormlins in the Zuve *", 14},
        {23, 7, "(C) 2026 The Vormlin Team  ", 9},
        {24, 11, "vormlin.example.org", 9},
    };
    for (int i = 1; i <= scores::ScoreTableSize; ++i) {
        std::ostringstream rank;
        rank << std::setw(2) << i << '.';
        std::ostringstream score;
        score << std::setw(5) << static_cast<long>(table.Entry(i).entryScore);
        panel.texts.push_back(rank.str());
        panel.runs.push_back({10 + i, 8, panel.texts.back(), 2});
        panel.texts.push_back(score.str());
        panel.runs.push_back({10 + i, 11, panel.texts.back(), 10});
        panel.texts.push_back(table.Entry(i).entryName);
        panel.runs.push_back({10 + i, 19, panel.texts.back(), 2});
    }
    return panel;
}

class Menu : public ::testing::Test {
protected:
    Menu() : game(host), console(game.console) {
        console.SetScreenMode(console::ScreenMode::PictureMode);
        game.state.scoreTableSize = scores::ScoreTableSize;
    }

    void ExpectAt(double seconds, std::vector<Span> runs, std::string what) {
        host.LookAt(seconds, [runs = std::move(runs), what = std::move(what)](console::Console& seen) {
            EXPECT_EQ(probe::Mismatches(seen, runs, 9, 25), std::vector<std::string>{}) << what;
        });
    }

    // Runs the menu until the virtual clock reaches `seconds`, when the run is cut off.
    void RunMenuUntil(double seconds) {
        host.limitNs = static_cast<std::int64_t>(seconds * 1e9);
        try {
            frontend::MainMenu(game);
            ADD_FAILURE() << "the menu ended";
        } catch (const console::ProgramEnd& end) {
            EXPECT_EQ(end.status, 99);
        }
    }

    probe::WatchingHost host;
    play::Game game;
    console::Console& console;
};

TEST(TitleAnimation, PaintsTheBandAndFramesTheTitle) {
    // Given a cleared picture and keys typed while the band is drawn
    testsupport::TestHost host;
    console::Console console(host);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    host.TypeAllAt(0.5, {"s", "x"});
    host.TypeAt(2.0, "\x1b");
    // When the title animation runs
    frontend::TitleAnimation(console);
    // Then the strokes shade from colour 19 on the left to 31 on the right, over a white fill
    EXPECT_EQ(probe::Pixel(console, 0, 0), 19);
    EXPECT_EQ(probe::Pixel(console, 19, 0), 19);
    EXPECT_EQ(probe::Pixel(console, 20, 0), 20);
    EXPECT_EQ(probe::Pixel(console, 319, 0), 31);
    EXPECT_EQ(probe::Pixel(console, 0, 56), 19);
    EXPECT_EQ(probe::Pixel(console, 304, 56), 31);
    EXPECT_EQ(probe::Pixel(console, 319, 56), 15);  // no stroke reaches the bottom right corner
    EXPECT_EQ(probe::Pixel(console, 0, 57), 0);
    // And the title stands in its frame, in zuve grey and light blue
    EXPECT_EQ(probe::Pixel(console, 110, 22), 8);
    EXPECT_EQ(probe::Pixel(console, 209, 32), 8);
    EXPECT_EQ(probe::Pixel(console, 111, 23), 0);
    EXPECT_EQ(probe::Pixel(console, 208, 31), 0);
    EXPECT_EQ(probe::CellText(console, 4, 15, 12), "Nyxa/Vormlin");
    for (int column = 15; column <= 19; ++column) EXPECT_EQ(probe::InkColour(console, 4, column), 8);
    for (int column = 20; column <= 26; ++column) EXPECT_EQ(probe::InkColour(console, 4, column), 9);
    // And the keys typed meanwhile were used up by its pauses
    EXPECT_EQ(console.KeysWaiting(), 0u);
}

TEST_F(Menu, ShowsTheWelcomePanelFirst) {
    // Given the rows under the band holding an earlier screen
    for (int row = 9; row <= 25; ++row) {
        console.SetCursor(static_cast<float>(row), 1);
        console.PrintText(std::string(40, '#'));
    }
    // When the menu runs for a second
    ExpectAt(0.5, Welcome(), "welcome");
    RunMenuUntil(1);
    // Then the welcome panel stood alone in rows 9-25
    EXPECT_EQ(host.LooksTaken(), 1u);
}

TEST_F(Menu, AlternatesTheWelcomeAndTheBestScores) {
    // Given a table with a five-digit score, a two-digit one and the rest empty
    game.scoreTable.Entry(1) = {12345, "ALICE"};
    game.scoreTable.Entry(2) = {70, "Bob the Brave"};
    const ScoresPanel scores = TopScores(game.scoreTable);
    // When the menu runs with no key for 36 seconds
    ExpectAt(11.5, Welcome(), "welcome for 12 s");
    ExpectAt(12.5, scores.runs, "scores after 12 s");
    ExpectAt(22.5, scores.runs, "scores for 11 s");
    ExpectAt(23.5, Welcome(), "welcome after 23 s");
    ExpectAt(33.5, Welcome(), "welcome for 11 s");
    ExpectAt(35.5, scores.runs, "scores again after 34 s");
    RunMenuUntil(36);
    // Then the panels took turns
    EXPECT_EQ(host.LooksTaken(), 6u);
}

TEST_F(Menu, AnEmptyTableListsTenRanksOfNothing) {
    // Given the table as it is without a score file
    const ScoresPanel empty = TopScores(game.scoreTable);
    ASSERT_EQ(empty.texts[1], "    0");
    ASSERT_EQ(empty.texts[27], "10.");
    // When the best scores are shown
    ExpectAt(13, empty.runs, "empty table");
    RunMenuUntil(13.5);
    // Then ranks 1-10 stand with 0 and no names
    EXPECT_EQ(host.LooksTaken(), 1u);
}

TEST_F(Menu, AnOverlongNameFromTheFileStaysOnItsRow) {
    // Given a damaged table with a name far longer than a row
    game.scoreTable.Entry(10) = {5, std::string(500, 'Z')};
    // When the best scores are shown
    std::string band;
    std::string row20;
    std::string row21;
    frontend::TitleAnimation(console);
    const double menuStart = static_cast<double>(host.nowNs) / 1e9;
    host.LookAt(menuStart + 13, [&](console::Console& seen) {
        band = probe::CellText(seen, 4, 15, 12);
        row20 = probe::CellText(seen, 20, 19, 22);
        row21 = probe::CellText(seen, 21, 1, 40);
    });
    host.limitNs = static_cast<std::int64_t>((menuStart + 14) * 1e9);
    EXPECT_THROW(frontend::MainMenu(game), console::ProgramEnd);
    // Then the name fills its row only, and nothing scrolled
    EXPECT_EQ(row20, std::string(22, 'Z'));
    EXPECT_EQ(row21, std::string(40, ' '));
    EXPECT_EQ(band, "Nyxa/Vormlin");
}

TEST_F(Menu, AScoreTooLongForItsRowIsDrawnOnceAndStaysAsItIs) {
    // Given a table whose best score is far too long for its row, so that
    // the row below draws over the name it ran into
    game.scoreTable.Entry(1) = {1e38f, "BIG"};
    // When the best scores are shown for a while
    std::uint64_t versionAt13 = 0;
    std::uint64_t versionAt20 = 0;
    std::string row11;
    std::string row12;
    frontend::TitleAnimation(console);
    const double menuStart = static_cast<double>(host.nowNs) / 1e9;
    host.LookAt(menuStart + 13, [&](console::Console& seen) {
        versionAt13 = seen.ScreenVersion();
        row11 = probe::CellText(seen, 11, 1, 40);
        row12 = probe::CellText(seen, 12, 1, 40);
    });
    host.LookAt(menuStart + 20, [&](console::Console& seen) { versionAt20 = seen.ScreenVersion(); });
    host.limitNs = static_cast<std::int64_t>((menuStart + 21) * 1e9);
    EXPECT_THROW(frontend::MainMenu(game), console::ProgramEnd);
    // Then the rows show the number run on into the next row, the rank
    // below drawn over the name, and the screen stood still meanwhile
    EXPECT_EQ(row11, "        1.%99999996802856924650656260769");
    EXPECT_EQ(row12, "1732090 2.    0                         ");
    EXPECT_EQ(versionAt20, versionAt13);
}

TEST_F(Menu, StartsAGameWithSInEitherCase) {
    for (const char* key : {"S", "s"}) {
        // Given keys that do nothing, then S
        const std::int64_t start = host.nowNs;
        const double startSeconds = static_cast<double>(start) / 1e9;
        host.TypeAllAt(startSeconds + 0.5, {"x", "Q", std::string("\0H", 2), "\r"});
        host.TypeAt(startSeconds + 1, key);
        // When the menu runs
        const frontend::MenuChoice choice = frontend::MainMenu(game);
        // Then it hands over to the game at the S, still in the picture
        EXPECT_EQ(choice, frontend::MenuChoice::StartGame) << key;
        EXPECT_GE(host.nowNs - start, 1'000'000'000) << key;
        EXPECT_LT(host.nowNs - start, 1'100'000'000) << key;
        EXPECT_EQ(console.Mode(), console::ScreenMode::PictureMode) << key;
    }
}

TEST_F(Menu, InformationPagesComeBackToAFreshMenu) {
    // Given I, D, A, then SPACE late in the first panel's time, then I again
    host.TypeAt(1, "i");
    host.TypeAt(2, "D");
    host.TypeAt(3, "A");
    host.TypeAt(4, "D");
    host.TypeAt(10, " ");
    host.TypeAt(30, "I");
    host.TypeAt(31, " ");
    const auto onPage = [](int page) {
        return [page](console::Console& seen) {
            const std::string tileLine = probe::CellText(seen, 16, 3, 7);
            EXPECT_EQ(tileLine, page == 0 ? "# WALLS" : "* STARS") << page;
            EXPECT_EQ(probe::CellText(seen, 9, 8, 25), "Information / How to Play");
        };
    };
    host.LookAt(1.5, onPage(0));
    host.LookAt(2.5, onPage(1));
    host.LookAt(3.5, onPage(0));
    host.LookAt(4.5, onPage(1));
    // When the menu runs
    ExpectAt(10.5, Welcome(), "welcome after SPACE");
    ExpectAt(21.5, Welcome(), "the welcome panel's 12 s start again at SPACE");
    host.LookAt(30.5, onPage(0));
    ExpectAt(31.5, Welcome(), "welcome again");
    RunMenuUntil(32);
    // Then every look was taken
    EXPECT_EQ(host.LooksTaken(), 8u);
}

TEST_F(Menu, CreditsIgnoreEscapeAndComeBackWithSpace) {
    // Given C, then Escape on the credits, then SPACE
    host.TypeAt(1, "c");
    host.TypeAt(2, "\x1b");
    host.TypeAt(3, " ");
    host.LookAt(2.5, [](console::Console& seen) {
        EXPECT_EQ(seen.Mode(), console::ScreenMode::PictureMode);
        EXPECT_EQ(probe::CellText(seen, 9, 17, 7), "Credits");
    });
    ExpectAt(3.5, Welcome(), "welcome after the credits");
    // When the menu runs
    RunMenuUntil(4);
    // Then the credits stayed through Escape
    EXPECT_EQ(host.LooksTaken(), 2u);
}

TEST_F(Menu, PagesLeaveTheTitleBandAsItWas) {
    // Given the title band drawn
    frontend::TitleAnimation(console);
    const std::vector<std::uint8_t> band(console.Picture().begin(),
                                         console.Picture().begin() + 64 * console::PictureWidthPx);
    const std::int64_t start = host.nowNs;
    const auto at = [start](double seconds) { return static_cast<double>(start) / 1e9 + seconds; };
    // When I, SPACE, C, SPACE and S are pressed on the menu
    host.TypeAt(at(1), "I");
    host.TypeAt(at(2), " ");
    host.TypeAt(at(3), "C");
    host.TypeAt(at(4), " ");
    host.TypeAt(at(5), "S");
    ASSERT_EQ(frontend::MainMenu(game), frontend::MenuChoice::StartGame);
    // Then the band's pixels are unchanged
    EXPECT_TRUE(std::equal(band.begin(), band.end(), console.Picture().begin()));
}

TEST_F(Menu, EscapeEndsWithTheBannerFromEitherPanel) {
    std::vector<std::vector<console::TextCell>> banners;
    for (const double escapeAt : {1.0, 13.0}) {
        // Given Escape while the welcome panel or the best scores show
        console.SetScreenMode(console::ScreenMode::PictureMode);
        host.TypeAt(static_cast<double>(host.nowNs) / 1e9 + escapeAt, "\x1b");
        // When the menu runs
        const frontend::MenuChoice choice = frontend::MainMenu(game);
        // Then the banner is on the text screen and the program is to end
        EXPECT_EQ(choice, frontend::MenuChoice::ExitProgram);
        EXPECT_EQ(console.Mode(), console::ScreenMode::TextMode);
        EXPECT_EQ(probe::TextCellAt(console, 1, 2).code, 201);
        EXPECT_EQ(probe::CellText(console, 2, 4, 12), "Nyxa Vormlin");
        EXPECT_EQ(console.CursorRow(), 6);
        EXPECT_EQ(console.CursorColumn(), 1);
        EXPECT_EQ(console.TextColour(), 7);
        banners.push_back(console.TextCells());
    }
    // And the banner is the same from both panels
    EXPECT_TRUE(banners[0] == banners[1]);
}

TEST_F(Menu, PanelsKeepChangingPastMidnight) {
    // Given the menu started twelve seconds before midnight
    host.startHundredths = 8640000 - 1200;
    const ScoresPanel scores = TopScores(game.scoreTable);
    // When it runs on into the next day
    ExpectAt(5, Welcome(), "before midnight");
    ExpectAt(13, scores.runs, "scores just after midnight");
    ExpectAt(24, Welcome(), "welcome after midnight");
    RunMenuUntil(25);
    // Then the panels took turns across it
    EXPECT_EQ(host.LooksTaken(), 3u);
}

}  // namespace
