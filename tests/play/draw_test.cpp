// Drawing a level's map in its tile colours, and the two status lines.

#include "play/draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using playtest::PlayTest;

class DrawTest : public PlayTest {};

TEST_F(DrawTest, DrawsEveryTileInItsOwnColour) {
    // Given a map row holding every tile of the catalogue
    game.state.levelMap[0] = "#~D%Lk*$@&";
    // When the level is drawn
    play::DrawLevel(game);
    // Then each shows its symbol in its colour
    const int colours[] = {8, 3, 7, 10, 15, 14, 9, 2, 15, 4};
    EXPECT_EQ(RowText(1, 1, 10), "#~D%Lk*$@&");
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(InkColour(1, c), colours[c - 1]);
    }
}

TEST_F(DrawTest, CharacterOutsideTheCatalogueKeepsTheColourLastSet) {
    // Given colour 12 in use, and a map starting with a letter, then wall and star
    console.SetTextColour(12);
    game.state.levelMap[0] = "x#x*xx";
    // When the level is drawn
    play::DrawLevel(game);
    // Then the first letter takes the colour in use, the next ones the tile's before them
    EXPECT_EQ(InkColour(1, 1), 12);
    EXPECT_EQ(InkColour(1, 3), 8);
    EXPECT_EQ(InkColour(1, 5), 9);
    EXPECT_EQ(InkColour(1, 6), 9);
}

TEST_F(DrawTest, ShortRowsLeaveTheirLastCellsAsTheyWereAndLongRowsAreCut) {
    // Given cells already showing letters, a row of 30 characters and a row of 45
    PrintMap({std::string(40, 'X'), std::string(40, 'X')});
    game.state.levelMap[0] = std::string(30, '#');
    game.state.levelMap[1] = std::string(40, '$') + "#####";
    // When the level is drawn
    play::DrawLevel(game);
    // Then columns 31 to 40 of row 1 keep what they showed, and row 2 stops at column 40
    EXPECT_EQ(RowText(1), std::string(30, '#') + std::string(10, 'X'));
    EXPECT_EQ(RowText(2), std::string(40, '$'));
    EXPECT_EQ(Cell(3, 1), ' ');
}

TEST_F(DrawTest, ClearsRowTwentyThreeAndNeverScrolls) {
    // Given text on rows 23, 24 and 25 and a full map
    PrintAt(23, 1, std::string(40, 'T'));
    PrintAt(24, 1, "LIVES");
    PrintAt(25, 1, "KEYS");
    for (auto& row : game.state.levelMap) row = std::string(40, '#');
    game.state.levelMap[21] = std::string(40, '*');
    // When the level is drawn
    play::DrawLevel(game);
    // Then row 23 is blank, rows 24 and 25 are untouched and row 22 holds the last map row
    EXPECT_EQ(RowText(23), std::string(40, ' '));
    EXPECT_EQ(RowText(24, 1, 5), "LIVES");
    EXPECT_EQ(RowText(25, 1, 4), "KEYS");
    EXPECT_EQ(RowText(1), std::string(40, '#'));
    EXPECT_EQ(RowText(22), std::string(40, '*'));
}

class StatusLineTest : public PlayTest {
protected:
    StatusLineTest() {
        game.state.lives = 3;
        game.state.score = 120;
        game.state.keysHeld = 1;
        game.state.starsCollected = 2;
        game.state.starsRequired = 5;
        game.scoreTable.Entry(1).entryScore = 500;
    }
};

TEST_F(StatusLineTest, ShowsLivesScoreKeysStarsAndTheBestScore) {
    // When the status lines are drawn
    play::DrawStatusLine(game);
    // Then each item stands at its place
    EXPECT_EQ(RowText(24), "  LIVES:  3     STARS     SCORE:   120  ");
    EXPECT_EQ(RowText(25), "  KEYS:   1     2 /  5    TOP:     500  ");
    // And in its colour
    EXPECT_EQ(InkColour(24, 3), 15);
    EXPECT_EQ(InkColour(24, 27), 2);
    EXPECT_EQ(InkColour(25, 3), 14);
    EXPECT_EQ(InkColour(24, 17), 9);
    EXPECT_EQ(InkColour(25, 17), 9);
    EXPECT_EQ(InkColour(25, 27), 10);
}

TEST_F(StatusLineTest, NeverWritesTheCellsBetweenTheItems) {
    // Given letters on every cell of rows 24 and 25
    PrintAt(24, 1, std::string(40, 'x'));
    PrintAt(25, 1, std::string(40, 'x'));
    // When the status lines are drawn
    play::DrawStatusLine(game);
    // Then the cells between the items still show them
    EXPECT_EQ(RowText(24), "xxLIVES:  3xxxxxSTARSxxxxxSCORE:   120xx");
    EXPECT_EQ(RowText(25), "xxKEYS:   1xxxx 2 /  5xxxxTOP:     500xx");
}

TEST_F(StatusLineTest, ShowsTheTablesBestScoreNotTheGameInProgress) {
    game.state.score = 900;
    play::DrawStatusLine(game);
    EXPECT_EQ(RowText(25, 27, 38), "TOP:     500");
    EXPECT_EQ(RowText(24, 27, 38), "SCORE:   900");
}

TEST_F(StatusLineTest, ValuesTooWideForTheirFieldShowAPercentSign) {
    game.state.score = 123456;
    game.state.lives = 100;
    play::DrawStatusLine(game);
    EXPECT_EQ(RowText(24, 27, 40), "SCORE: %123456");
    EXPECT_EQ(RowText(24, 3, 13), "LIVES: %100");
}

TEST_F(StatusLineTest, AHugeNumberIsCutAtTheRightEdgeInsteadOfScrollingTheMap) {
    // Given a map on screen and a damaged best score and star count
    PrintAt(1, 1, std::string(40, '#'));
    PrintAt(22, 1, std::string(40, '#'));
    game.scoreTable.Entry(1).entryScore = 10000000;
    game.state.score = 9999999;
    game.state.starsRequired = 1e20f;
    // When the status lines are drawn twice
    play::DrawStatusLine(game);
    play::DrawStatusLine(game);
    // Then nothing has scrolled and the items end at column 40
    EXPECT_EQ(RowText(1), std::string(40, '#'));
    EXPECT_EQ(RowText(22), std::string(40, '#'));
    EXPECT_EQ(RowText(23), std::string(40, ' '));
    EXPECT_EQ(RowText(24, 27, 40), "SCORE: %999999");
    EXPECT_EQ(RowText(25, 16, 26), " 2 / %10000");
    EXPECT_EQ(RowText(25, 27, 40), "TOP:   %100000");
    EXPECT_EQ(game.console.Trap().fileError, 0);
}

// What a drawing of the status lines leaves that anyone can see.
struct Outcome {
    std::vector<std::uint8_t> picture;
    std::vector<int> cells;
    int cursorRow = 0;
    int cursorColumn = 0;
    int textColour = 0;
    bool screenChanged = false;
    float fileError = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome DrawStatusLineOnce(play::Game& game) {
    const std::uint64_t before = game.console.ScreenVersion();
    play::DrawStatusLine(game);
    Outcome outcome;
    outcome.picture = game.console.Picture();
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 40; ++c) outcome.cells.push_back(game.console.CellChar(r, c));
    }
    outcome.cursorRow = game.console.CursorRow();
    outcome.cursorColumn = game.console.CursorColumn();
    outcome.textColour = game.console.TextColour();
    outcome.screenChanged = game.console.ScreenVersion() != before;
    outcome.fileError = game.console.Trap().fileError;
    return outcome;
}

TEST_F(StatusLineTest, DrawnAgainOverWhatItLeftEndsAsAFreshDrawingWould) {
    struct Case {
        const char* name;
        std::function<void(play::Game&)> change;
    };
    const Case cases[] = {
        {"nothing", [](play::Game&) {}},
        {"the cursor and colour moved",
         [](play::Game& g) {
             g.console.SetCursor(3, 7);
             g.console.SetTextColour(4);
         }},
        {"a life lost", [](play::Game& g) { g.state.lives = 2; }},
        {"minus zero stars", [](play::Game& g) { g.state.starsCollected = -0.0f; }},
        {"a new best score", [](play::Game& g) { g.scoreTable.Entry(1).entryScore = 700; }},
        {"a letter on an item", [](play::Game& g) { playtest::PlayBench::Print(g, 24, 5, "x", 15); }},
        {"a letter between the items", [](play::Game& g) { playtest::PlayBench::Print(g, 25, 1, "x", 7); }},
        {"an item in another colour", [](play::Game& g) { playtest::PlayBench::Print(g, 25, 27, "T", 3); }},
        {"a line across row 25", [](play::Game& g) { g.console.DrawLine(0, 197, 319, 197, 0); }},
        {"a pixel on a digit", [](play::Game& g) { g.console.PlotPixel(8 * 37 + 3, 8 * 24 + 3, 10); }},
        {"lives that run into STARS", [](play::Game& g) { g.state.lives = 1000000; }},
        {"a score cut at the edge", [](play::Game& g) { g.state.score = 12345678; }},
        {"the text screen", [](play::Game& g) { g.console.SetScreenMode(console::ScreenMode::TextMode); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given the status lines drawn again and again over what they left
        playtest::PlayBench bench;
        bench.game.state = game.state;
        bench.game.scoreTable = game.scoreTable;
        for (int i = 0; i < 3; ++i) play::DrawStatusLine(bench.game);
        // When something changes, and they are drawn once more, twice
        c.change(bench.game);
        play::Game fresh = bench.game;  // the same game, on a console of its own
        for (int i = 0; i < 2; ++i) {
            // Then each drawing ends as one by a game that never drew them before
            const Outcome drawn = DrawStatusLineOnce(bench.game);
            fresh.statusLinesDrawn = {};
            EXPECT_TRUE(drawn == DrawStatusLineOnce(fresh)) << "drawing " << i + 1;
        }
    }
}

}  // namespace
