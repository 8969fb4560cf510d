// The high-score step: the panel, the name entry, the default name, the place
// the score takes, and the table saved every time.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ending_test_support.h"
#include "frontend/endings.h"
#include "scores/score_table.h"

namespace {

using endingtest::Backspace;
using endingtest::CellText;
using endingtest::Enter;
using endingtest::Escape;
using endingtest::InkColour;
using endingtest::Pixel;
using endingtest::UpArrow;

class HighScoreTest : public endingtest::EndingTest {
protected:
    scores::ScoreTable ReadBack() {
        scores::ScoreTable table;
        console::ErrorTrap trap;
        scores::ReadScoreTable(table, host.files, trap);
        return table;
    }
};

TEST_F(HighScoreTest, TypedNameSkipsPunctuationArrowsEscapeAndForeignLettersAndHonoursBackspace) {
    // Given a finished game of 120 points and an empty table
    game.state.score = 120;
    // When the player types b, o, !, -, Up, Escape, e-acute, x, Backspace, b, Enter
    TypeKeys(0.01, {"b", "o", "!", "-", UpArrow, Escape, "\x82", "x", Backspace, "b", Enter});
    frontend::CheckHighScore(game);
    // Then the name is bob, small letters as typed, at the top of the table and in the file
    EXPECT_EQ(game.state.playerName, "bob");
    EXPECT_EQ(game.scoreTable.Entry(1).entryScore, 120);
    EXPECT_EQ(game.scoreTable.Entry(1).entryName, "bob");
    EXPECT_EQ(ReadBack().Entry(1).entryName, "bob");
    EXPECT_EQ(ReadBack().Entry(1).entryScore, 120);
    // and it stands on row 12 from column 13 in colour 10, the x rubbed out
    EXPECT_EQ(CellText(console, 12, 13, 4), "bob ");
    EXPECT_EQ(InkColour(console, 12, 13), 10);
    EXPECT_EQ(InkColour(console, 12, 15), 10);
}

TEST_F(HighScoreTest, PanelCongratulatesInTwoOutlinesAndShowsTheNameInGreenWhileTyped) {
    // Given a screen filled with colour 3 and a score that enters the table
    console.FillBox(0, 0, 319, 199, 3);
    game.state.score = 10;
    int colourWhileTyped = 0;
    host.onPoll = [&](console::Console& c) {
        if (colourWhileTyped == 0 && c.CellChar(12, 13) == 'Q') colourWhileTyped = InkColour(c, 12, 13);
    };
    TypeKeys(0.01, {"Q", Enter});
    // When the high-score step runs
    frontend::CheckHighScore(game);
    // Then the two texts stand centred in their colours
    EXPECT_EQ(CellText(console, 9, 9, 24), "You are the Top Vormlin!");
    EXPECT_EQ(InkColour(console, 9, 9), 14);
    EXPECT_EQ(CellText(console, 11, 13, 16), "Enter your name:");
    EXPECT_EQ(InkColour(console, 11, 13), 10);
    // on a black panel from (58, 60) to (267, 99)
    struct Point {
        int x, y, colour;
    };
    for (const Point p : {Point{57, 60, 3}, Point{58, 59, 3}, Point{268, 99, 3}, Point{267, 100, 3},
                          Point{58, 60, 0}, Point{267, 99, 0}, Point{58, 99, 0}, Point{267, 60, 0},
                          // the brown outline, and the yellow one a pixel up and to the left
                          Point{60, 62, 6}, Point{266, 62, 6}, Point{266, 98, 6}, Point{60, 98, 6},
                          Point{59, 61, 14}, Point{265, 61, 14}, Point{265, 97, 14}, Point{59, 97, 14},
                          Point{60, 97, 14}, Point{265, 98, 6}, Point{150, 98, 6}, Point{150, 97, 14}}) {
        EXPECT_EQ(Pixel(console, p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
    // and the name was green while typed, light green once entered
    EXPECT_EQ(colourWhileTyped, 2);
    EXPECT_EQ(InkColour(console, 12, 13), 10);
}

TEST_F(HighScoreTest, NameStopsAtSixteenCharactersAndBackspaceTakesTheLastOne) {
    game.state.score = 5;
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'R'; ++c) keys.emplace_back(1, c);  // 18 letters
    keys.push_back(Backspace);
    keys.push_back("Z");
    keys.push_back(Enter);
    TypeKeys(0.01, keys);
    frontend::CheckHighScore(game);
    EXPECT_EQ(game.state.playerName, "ABCDEFGHIJKLMNOZ");
    EXPECT_EQ(CellText(console, 12, 13, 17), "ABCDEFGHIJKLMNOZ ");
}

TEST_F(HighScoreTest, EmptyOrAllBlankNamesBecomeVormlin) {
    struct Case {
        std::vector<std::string> keys;
        std::string name;
    };
    const std::vector<Case> cases = {
        {{Enter}, "Vormlin"},
        {{Backspace, Enter}, "Vormlin"},
        {{"x", Backspace, Enter}, "Vormlin"},
        {{" ", " ", " ", Enter}, "Vormlin"},
        {std::vector<std::string>(16, " "), "Vormlin"},
        {std::vector<std::string>(20, " "), "Vormlin"},
        {{"A", " ", "B", Enter}, "A B"},
        {{" ", "a", " ", Enter}, " a "},
    };
    for (const Case& c : cases) {
        // Given a new game's empty name and an empty table
        game.state.playerName.clear();
        game.scoreTable = {};
        game.state.score = 7;
        std::vector<std::string> keys = c.keys;
        if (keys.back() != Enter) keys.push_back(Enter);
        TypeKeys(NowSeconds() + 0.01, keys);
        // When the name is entered
        frontend::CheckHighScore(game);
        // Then
        EXPECT_EQ(game.state.playerName, c.name) << c.name;
        EXPECT_EQ(game.scoreTable.Entry(1).entryName, c.name);
        EXPECT_EQ(CellText(console, 12, 13, static_cast<int>(c.name.size())), c.name);
    }
}

TEST_F(HighScoreTest, ScoreOutsideTheTableShowsNoPanelAsksNothingAndSavesTheTableUnchanged) {
    // Given a table of ten scores all above the game's score, saved once
    SetScores({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
    console::ErrorTrap trap;
    scores::WriteScoreTable(game.scoreTable, host.files, trap);
    const std::string saved = FileText(scores::ScoreFileName);
    ASSERT_FALSE(saved.empty());
    std::ofstream(scores::ScoreFileName, std::ios::binary | std::ios::trunc) << "changed by hand\r\n";
    game.state.score = 99;
    console.SetCursor(10, 10);
    console.PrintText("#");
    const std::vector<std::uint8_t> screen = console.Picture();
    console.TypeKey("q");
    const scores::ScoreTable before = game.scoreTable;
    // When the high-score step runs
    frontend::CheckHighScore(game);
    // Then nothing is drawn, no key is taken, the table stays, and the file is written again as it was
    EXPECT_EQ(console.Picture(), screen);
    EXPECT_EQ(console.KeysWaiting(), 1u);
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(game.scoreTable.Entry(p).entryScore, before.Entry(p).entryScore);
        EXPECT_EQ(game.scoreTable.Entry(p).entryName, before.Entry(p).entryName);
    }
    EXPECT_EQ(FileText(scores::ScoreFileName), saved);
}

TEST_F(HighScoreTest, ScoreTakesTheFirstPlaceNotAboveItGoingAboveEqualScores) {
    struct Case {
        std::vector<float> table;
        float score;
        int place;
    };
    const std::vector<float> tens = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10};
    const std::vector<Case> cases = {
        {tens, 10, 10},
        {tens, 95, 2},
        {tens, 100, 1},
        {tens, 1000, 1},
        {{100, 50, 50, 50, 40, 30, 20, 10, 5, 1}, 50, 2},
        {{100, 90, 80, 0, 0, 0, 0, 0, 0, 0}, 0, 4},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
    };
    for (const Case& c : cases) {
        for (int p = 1; p <= 10; ++p) {
            game.scoreTable.Entry(p) = {c.table[static_cast<std::size_t>(p - 1)], 'S' + std::to_string(p)};
        }
        const scores::ScoreTable before = game.scoreTable;
        game.state.playerName.clear();
        game.state.score = c.score;
        TypeKeys(NowSeconds() + 0.01, {"N", "E", "W", Enter});
        frontend::CheckHighScore(game);
        SCOPED_TRACE("score " + std::to_string(c.score));
        // The entries above the place stay, the new one takes it, the rest move down one
        for (int p = 1; p <= 10; ++p) {
            const scores::ScoreEntry& now = game.scoreTable.Entry(p);
            if (p < c.place) {
                EXPECT_EQ(now.entryName, before.Entry(p).entryName) << p;
            } else if (p == c.place) {
                EXPECT_EQ(now.entryName, "NEW");
                EXPECT_EQ(now.entryScore, c.score);
            } else {
                EXPECT_EQ(now.entryName, before.Entry(p - 1).entryName) << p;
            }
        }
        EXPECT_EQ(ReadBack().Entry(c.place).entryName, "NEW");
    }
}

TEST_F(HighScoreTest, AScoreFileThatCannotBeWrittenLeavesTheNewEntryInMemory) {
    // Given a directory where the score file belongs
    std::filesystem::create_directory(scores::ScoreFileName);
    game.state.score = 300;
    TypeKeys(0.01, {"A", "N", "N", Enter});
    // When the high-score step runs
    frontend::CheckHighScore(game);
    // Then the failure is noted, the entry is in the table, and the step has ended
    EXPECT_NE(console.Trap().fileError, 0);
    EXPECT_EQ(game.scoreTable.Entry(1).entryName, "ANN");
    EXPECT_EQ(game.scoreTable.Entry(1).entryScore, 300);
    EXPECT_TRUE(std::filesystem::is_directory(scores::ScoreFileName));
}

}  // namespace
