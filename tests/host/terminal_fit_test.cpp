// The game's 25 rows on a 24-row terminal: the lowest blank row left out, or
// else the line above the two lowest rows, whose text goes to the title bar.

#include "host/terminal/terminal_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::terminal::FitToLeastRows;
using host::terminal::TermCell;
using host::terminal::TermScreen;

// Four columns hold the longest default text, "r24", with a blank to spare, and " L1 " exactly.
constexpr int Columns = 4;
const host::common::Rgb8 Black{};
const host::common::Rgb8 Blue{0, 0, 170};

// A screen of 25 rows of 4 columns: row N says "rN" unless given otherwise.
TermScreen ScreenOf(const std::vector<std::pair<int, std::string>>& rows, int bandRow = -1) {
    // With the default bandRow of -1 no row matches, and the whole screen is black.
    TermScreen screen;
    screen.columns = Columns;
    screen.rows = 25;
    for (int row = 0; row < 25; ++row) {
        std::string text = "r" + std::to_string(row);
        for (const auto& [number, given] : rows) {
            if (number == row) text = given;
        }
        // Padding gives every row four cells, 100 in all, and turns a given "" into a row of
        // blanks.
        text.resize(Columns, ' ');
        for (const char c : text) {
            TermCell cell;
            cell.text = {c, 0, 0, 0};
            cell.background = row == bandRow ? Blue : Black;
            screen.cells.push_back(cell);
        }
    }
    return screen;
}

std::string RowText(const TermScreen& screen, int row) {
    std::string text;
    // The first byte is enough, since ScreenOf puts a single one-byte character in each cell.
    for (int column = 0; column < screen.columns; ++column) text += screen.At(row, column).text[0];
    return text;
}

TEST(TerminalFit, LeavesOutTheLowestBlankRowOrElseTheTitleLine) {
    struct Case {
        const char* what;
        TermScreen screen;
        int leftOut;
        std::string caption;
    };
    // Row 22 is the title line, just above the two lowest rows, 23 and 24. Its text reaches the
    // caption without the blanks around it; when it holds only a coloured band it is still the row
    // left out, but the caption stays.
    const Case cases[] = {
        {"two blank rows: the lower one", ScreenOf({{7, ""}, {24, ""}}), 24, "old"},
        {"a blank row in the middle", ScreenOf({{7, ""}}), 7, "old"},
        {"a band of colour is not blank", ScreenOf({{7, ""}, {24, ""}}, 24), 7, "old"},
        {"no blank row: the title line", ScreenOf({{22, " L1 "}}), 22, "L1"},
        {"a title line of picture content", ScreenOf({{22, "    "}}, 22), 22, "old"},
    };
    for (const Case& c : cases) {
        TermScreen fitted;
        // A caption that starts as "old" shows whether the call left it alone.
        std::string caption = "old";
        FitToLeastRows(c.screen, fitted, caption);
        ASSERT_EQ(fitted.rows, 24) << c.what;
        ASSERT_EQ(fitted.cells.size(), 24u * Columns) << c.what;
        for (int row = 0; row < 24; ++row) {
            // Rows below the one left out move up by one: with row 7 gone, fitted row 6 is still
            // row 6, row 7 shows row 8 and row 23 shows row 24.
            const int from = row < c.leftOut ? row : row + 1;
            EXPECT_EQ(RowText(fitted, row), RowText(c.screen, from)) << c.what << ", row " << row;
        }
        EXPECT_EQ(caption, c.caption) << c.what;
    }
}

TEST(TerminalFit, AScreenOfTheLeastRowsStaysAsItIs) {
    TermScreen screen = ScreenOf({});
    screen.rows = 24;
    // Cutting the cells from 100 to 96 drops row 24, so they agree with the new row count.
    screen.cells.resize(24 * Columns);
    TermScreen fitted;
    std::string caption;
    FitToLeastRows(screen, fitted, caption);
    EXPECT_EQ(fitted.rows, 24);
    EXPECT_EQ(RowText(fitted, 23), RowText(screen, 23));
    // Row 22 does hold text here, "r22", yet none of it goes to the caption because no row had to
    // be left out.
    EXPECT_EQ(caption, "");
}

}  // namespace
