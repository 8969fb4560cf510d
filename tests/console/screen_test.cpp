// The screen model: text cells over the picture, wrapping, scrolling,
// formatted numbers and reading a cell back by its pixels.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/test_host.h"

namespace {

using console::Console;
using console::LineEnd;
using console::ScreenMode;

// Every test starts with its own host and a console already in picture mode: 25 rows of 40 cells,
// each 8 by 8 pixels. The tests print through the console, then check what it did in three places:
// the characters of the cells, the cursor, and the pixels that ReadCellChar looks at. Rows and
// columns count from 1. A refused call throws nothing here but leaves its code in
// Trap().fileError, so a test that expects a second failure first sets that field back to 0.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : console(host) { console.SetScreenMode(ScreenMode::PictureMode); }

    // The characters of one row, as the cells show them.
    std::string RowText(int row, int first = 1, int last = 40) {
        std::string text;
        for (int c = first; c <= last; ++c) text += static_cast<char>(console.CellChar(row, c));
        return text;
    }
    // The colour of the ink of a cell (the first non-zero pixel), or 0.
    int InkColour(int row, int column) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int p = console.Picture()[static_cast<std::size_t>(((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x)];
                if (p != 0) return p;
            }
        }
        return 0;
    }

    // Members are built in the order they are declared, and the console is constructed from the
    // host, so the host must stay above it.
    testsupport::TestHost host;
    Console console;
};

// A full row leaves the cursor waiting past its last column. The line end has to use up that
// waiting wrap; wrapping first and then moving down would end on row 12.
TEST_F(ScreenTest, PrintLineOfFortyCharactersMovesDownOneRow) {
    // Given the cursor at row 10, column 1
    console.SetCursor(10, 1);
    // When 40 characters are printed with a line end
    console.PrintLine(std::string(40, 'x'));
    // Then the pending wrap is consumed: the cursor is at row 11, column 1
    EXPECT_EQ(console.CursorRow(), 11);
    EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ScreenTest, CharacterAfterAFullRowWrapsToTheNextRow) {
    console.SetCursor(5, 1);
    console.PrintText(std::string(40, 'a'));
    // Column 41 is a resting place that only printing reaches. The wrap happens when the next
    // character arrives, so a row can be filled to its end without moving down.
    EXPECT_EQ(console.CursorColumn(), 41);
    console.PrintText("X");
    EXPECT_EQ(console.CellChar(6, 1), 'X');
    EXPECT_EQ(console.CursorRow(), 6);
    EXPECT_EQ(console.CursorColumn(), 2);
}

// Row 25 stays out of the scrolling area, and a line end on it acts like one on row 24: rows 1 to
// 24 move up and the cursor lands on row 24.
TEST_F(ScreenTest, LineEndOnRows24And25ScrollsRowsOneTo24Only) {
    for (int startRow : {24, 25}) {
        SCOPED_TRACE(startRow);
        console.ClearScreen();
        for (int r = 1; r <= 25; ++r) {
            console.SetCursor(r, 1);
            // Each row gets its own letter, A on row 1 to X on row 24 and Y on row 25, so a moved
            // row can be recognised. PrintText adds no line end, which keeps the filling itself
            // from scrolling.
            console.PrintText(std::string(1, static_cast<char>('A' + r - 1)));
        }
        // Starting in column 3 makes the return to column 1 visible.
        console.SetCursor(startRow, 3);
        console.PrintLine("");
        EXPECT_EQ(console.CellChar(1, 1), 'B');
        EXPECT_EQ(console.CellChar(23, 1), 'X');  // row 24's letter moved up
        EXPECT_EQ(console.CellChar(24, 1), ' ');  // row 24 is blank
        EXPECT_EQ(console.CellChar(25, 1), 'Y');  // row 25 untouched
        EXPECT_EQ(console.CursorRow(), 24);
        EXPECT_EQ(console.CursorColumn(), 1);
    }
}

// This is the last row from which a line end moves without scrolling. With 40 characters a wrap is
// waiting too; if it counted as a second move, the screen would scroll and the z's would be on row
// 22.
TEST_F(ScreenTest, LineEndOnRow23OnlyMovesDown) {
    console.SetCursor(23, 1);
    console.PrintLine(std::string(40, 'z'));
    EXPECT_EQ(console.CursorRow(), 24);
    EXPECT_EQ(console.CellChar(23, 1), 'z');
}

TEST_F(ScreenTest, SetCursorOutsideTheGridFailsAndKeepsTheCursor) {
    console.SetCursor(25, 3);
    EXPECT_EQ(console.CursorRow(), 25);
    EXPECT_EQ(console.Trap().fileError, 0);
    struct Case { float row, column; };
    // These lie one step outside the grid: below the last row, above the first, and right of the
    // last column.
    for (const Case& c : {Case{26, 1}, Case{0, 1}, Case{1, 41}}) {
        console.Trap().fileError = 0;
        console.SetCursor(c.row, c.column);
        EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
        EXPECT_EQ(console.CursorRow(), 25);
        EXPECT_EQ(console.CursorColumn(), 3);
    }
}

// Both values are ties and go to the even neighbour. Rounding halves up would give row 3, and
// cutting the fraction off would give column 3.
TEST_F(ScreenTest, CursorValuesAreRoundedHalfToEven) {
    console.SetCursor(2.5f, 3.5f);
    EXPECT_EQ(console.CursorRow(), 2);
    EXPECT_EQ(console.CursorColumn(), 4);
}

TEST_F(ScreenTest, ReadCellCharGoesByThePixelsOnly) {
    console.SetCursor(3, 3);
    console.SetTextColour(8);
    console.PrintText("#");
    EXPECT_EQ(console.ReadCellChar(3, 3), '#');
    // one more pixel makes it match no glyph
    console.PlotPixel(16, 16, 15);
    // Cell (3, 3) covers pixels 16 to 23 both ways, since (3 - 1) * 8 = 16, so this is its far
    // corner.
    console.PlotPixel(23, 23, 15);
    EXPECT_EQ(console.ReadCellChar(3, 3), ' ');
    console.SetCursor(3, 3);
    // Printing replaces the whole cell, background included, so the stray pixels vanish and the
    // glyph matches again.
    console.PrintText("#");
    EXPECT_EQ(console.ReadCellChar(3, 3), '#');
    console.SetCursor(3, 3);
    console.PrintText(" ");
    EXPECT_EQ(console.ReadCellChar(3, 3), ' ');
    console.SetCursor(3, 3);
    // Ink of colour 0 cannot be told from the background, so the printed character reads back as a
    // space.
    console.SetTextColour(0);
    console.PrintText("#");
    EXPECT_EQ(console.ReadCellChar(3, 3), ' ');
}

// The match goes by which pixels are set, not by their value, so the same shape must be recognised
// in low and high colours alike.
TEST_F(ScreenTest, ReadCellCharKnowsEveryTileWhateverItsColour) {
    const std::string symbols = "#~D%Lk*$@&";
    for (int colour : {1, 4, 9, 200, 255}) {
        console.SetTextColour(static_cast<float>(colour));
        console.SetCursor(1, 1);
        console.PrintText(symbols);
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            EXPECT_EQ(console.ReadCellChar(1, static_cast<float>(i + 1)), symbols[i]) << colour;
        }
    }
}

// A place outside the grid gives no value at all, unlike a cell inside it whose pixels match no
// glyph, which reads as a space.
TEST_F(ScreenTest, ReadCellCharOutsideTheGridFails) {
    EXPECT_FALSE(console.ReadCellChar(0, 5).has_value());
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
    console.Trap().fileError = 0;
    EXPECT_FALSE(console.ReadCellChar(5, 41).has_value());
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
}

// The list of values does not own its numbers. They live as long as the array of cases because
// that array is initialised in place with braces; cases copied into a longer-lived container would
// point at dead storage.
struct FormattedCase {
    const char* picture;
    std::initializer_list<float> values;
    const char* shown;
};

// Numbers are right-aligned in their field, and one that is too wide is printed whole after a
// percent sign: 123 in a field of two takes four columns. Halves round away from zero, unlike
// cursor positions. When values remain, the picture starts again; when they run out, printing
// stops at the next field, after the text before it, so 1, 2, 3 ends in " 3 / ".
TEST_F(ScreenTest, PrintFormattedShowsNumbersThroughPictures) {
    const FormattedCase cases[] = {
        {"##", {3}, " 3"},
        {"##", {12}, "12"},
        {"##", {123}, "%123"},
        {"##", {-5}, "-5"},
        {"##", {2.5f}, " 3"},
        {"##", {-2.5f}, "-3"},
        {"#####", {120}, "  120"},
        {"##.", {1}, " 1."},
        {"##.", {10}, "10."},
        {"#####   ", {7}, "    7   "},
        {"## / ##", {2, 5}, " 2 /  5"},
        {"Level Complete: ##### pts", {50}, "Level Complete:    50 pts"},
        {"LIVES: ##", {3, 4}, "LIVES:  3LIVES:  4"},
        {"## / ##", {1, 2, 3}, " 1 /  2 3 / "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        console.ClearScreen();
        console.SetCursor(2, 1);
        console.PrintFormatted(c.picture, c.values, LineEnd::No);
        const std::string shown = c.shown;
        EXPECT_EQ(RowText(2, 1, static_cast<int>(shown.size())), shown);
        EXPECT_EQ(console.CursorColumn(), static_cast<int>(shown.size()) + 1);
    }
}

// The failure comes before any output: neither the text nor the requested line end happens, so the
// cursor stays on row 2.
TEST_F(ScreenTest, PrintFormattedWithoutAFieldFails) {
    console.SetCursor(2, 1);
    console.PrintFormatted("no field", {1}, LineEnd::Yes);
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
    EXPECT_EQ(console.CursorRow(), 2);
    EXPECT_EQ(RowText(2, 1, 8), std::string(8, ' '));
}

TEST(NumberText, HasASignPlaceAndNoLeadingZeros) {
    EXPECT_EQ(Console::NumberText(5), " 5");
    EXPECT_EQ(Console::NumberText(1500), " 1500");
    EXPECT_EQ(Console::NumberText(0), " 0");
    EXPECT_EQ(Console::NumberText(-7), "-7");
    EXPECT_EQ(Console::NumberText(9999999), " 9999999");
}

TEST_F(ScreenTest, ModeSwitchClearsAndSelectingTheSameModeKeepsEverything) {
    console.SetCursor(7, 9);
    console.SetTextColour(3);
    console.PrintText("Hi");
    // A changed palette entry shows that choosing the current mode again resets nothing, and later
    // that a real switch brings the default back.
    console.SetPaletteEntry(15, 1, 2, 3);
    console.SetScreenMode(ScreenMode::PictureMode);
    EXPECT_EQ(console.CellChar(7, 9), 'H');
    EXPECT_EQ(console.CursorColumn(), 11);
    EXPECT_EQ(console.TextColour(), 3);
    EXPECT_EQ(console.CurrentPalette()[15], (console::Rgb6{1, 2, 3}));

    console.SetScreenMode(ScreenMode::TextMode);
    EXPECT_EQ(console.TextColour(), 7);
    console.SetScreenMode(ScreenMode::PictureMode);
    EXPECT_EQ(console.CellChar(7, 9), ' ');
    EXPECT_EQ(console.TextColour(), 15);
    EXPECT_EQ(console.CursorRow(), 1);
    EXPECT_EQ(console.CurrentPalette()[15], (console::Rgb6{63, 63, 63}));
}

TEST_F(ScreenTest, TextColourRangeDependsOnTheMode) {
    console.SetTextColour(255);
    EXPECT_EQ(console.TextColour(), 255);
    console.SetTextColour(256);
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
    console.SetScreenMode(ScreenMode::TextMode);
    // The code left by colour 256 has to go first, or the check after colour 32 would pass without
    // a new failure.
    console.Trap().fileError = 0;
    console.SetTextColour(31);
    EXPECT_EQ(console.TextColour(), 31);
    console.SetTextColour(32);
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
}

TEST_F(ScreenTest, TextScreenWrapsAtEightyColumns) {
    console.SetScreenMode(ScreenMode::TextMode);
    console.SetCursor(1, 80);
    console.PrintText("ab");
    EXPECT_EQ(console.CellChar(1, 80), 'a');
    EXPECT_EQ(console.CellChar(2, 1), 'b');
    // Text cells lie row after row from index 0, so row 1, column 80 is index 79. Colour 7 is the
    // one the mode switch set.
    EXPECT_EQ(console.TextCells()[79].colour, 7);
}

// The version tells whether the picture differs, not whether something was printed, so repainting
// equal pixels must leave it alone.
TEST_F(ScreenTest, RepaintingACellWithTheSamePixelsChangesNothing) {
    console.SetCursor(1, 1);
    console.PrintText("SCORE");
    const auto version = console.ScreenVersion();
    console.SetCursor(1, 1);
    console.PrintText("SCORE");
    EXPECT_EQ(console.ScreenVersion(), version);
    console.SetCursor(1, 1);
    console.PrintText("SCORF");
    EXPECT_NE(console.ScreenVersion(), version);
}

TEST_F(ScreenTest, FailureInsideASharedRoutineAbandonsItsRest) {
    // Given a shared routine whose second step fails
    bool thirdStepRan = false;
    // Inside Shared a failing call leaves the whole routine; outside it the same call is merely
    // skipped. The first step is not undone, so the cursor remains on row 2.
    console.Trap().Shared([&] {
        console.SetCursor(2, 2);
        console.SetCursor(0, 0);
        thirdStepRan = true;
    });
    // Then the rest of it is skipped, and the main flow goes on
    EXPECT_FALSE(thirdStepRan);
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
    console.SetCursor(0, 0);  // in the main flow: skipped, nothing thrown
    EXPECT_EQ(console.CursorRow(), 2);
}

}  // namespace
