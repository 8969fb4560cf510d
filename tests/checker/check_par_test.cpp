// The table of par that --par adds to a check: one row for every level, with
// the fewest moves found and whether they are the fewest there are, written
// in Markdown before the summary line; the rest of the output stays as it is
// without the table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker_test_support.h"
#include "large_levels.h"

namespace {

using checkertest::PlainLevel;
using checkertest::TempDir;

const std::string Fixtures = std::string(VORMLIN_TEST_DATA_DIR) + "/checker/fixtures/";

checker::CheckOptions WithPar(double seconds = checker::DefaultCheckSeconds) {
    checker::CheckOptions options;
    options.par = true;
    options.seconds = seconds;
    return options;
}

TEST(CheckPar, AddsATableBeforeTheSummaryAndChangesNothingElse) {
    // Given the fixtures: an index of two right levels, and a level that cannot be won
    const std::vector<std::string> files = {Fixtures + "MAKER.LI", Fixtures + "LOCKED.LEV"};
    // When they are checked with and without the table
    const auto plain = checkertest::Check(files);
    const auto withPar = checkertest::Check(files, WithPar());
    // Then the table stands between the findings and the summary line, a blank line either side
    const std::string table =
        "\n"
        "| Level | File       | Title                 | Moves | Stars | Par          |\n"
        "|------:|:-----------|:----------------------|------:|------:|:-------------|\n"
        "|     1 | MAKER1.LEV | Key and Rubble        |   109 |     5 | exact        |\n"
        "|     2 | MAKER2.LEV | The Wall              |    38 |     1 | exact        |\n"
        "|     1 | LOCKED.LEV | Two Locks and One Key |     - |     0 | not solvable |\n"
        "\n";
    const std::size_t summary = plain.out.rfind(plain.LastLine());
    ASSERT_NE(summary, std::string::npos);
    EXPECT_EQ(withPar.out, plain.out.substr(0, summary) + table + plain.out.substr(summary)) << withPar.out;
    EXPECT_EQ(withPar.status, plain.status);
    EXPECT_EQ(withPar.err, plain.err);
}

TEST(CheckPar, SaysForEveryLevelHowFarItsMovesAreKnown) {
    // Given an index of a right level with a bar in its name, a level without
    // a file, one that cannot be won, and one too large to find the fewest
    // moves of
    TempDir dir;
    checkertest::LevelText barred = PlainLevel();
    barred.name = "In | Out";
    dir.Write("ONE.LEV", barred.Bytes());
    checkertest::LevelText closed = PlainLevel();
    closed.stars = "2";
    dir.Write("CLOSED.LEV", closed.Bytes());
    dir.Write("STARRY.LEV", checkertest::StarryLevel().Bytes());
    const std::string index = dir.Write("SET.LI", "4\r\nONE.LEV\r\nGONE.LEV\r\nCLOSED.LEV\r\nSTARRY.LEV\r\n");
    // When it is checked with the table
    const auto run = checkertest::Check({index}, WithPar());
    // Then each level has its row, the bar kept from ending a cell
    std::vector<std::string> rows;
    for (const std::string& line : run.lines) {
        if (line.rfind("| ", 0) == 0) rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 5U) << run.out;
    EXPECT_EQ(rows[1], "|     1 | ONE.LEV    | In \\| Out |     6 |     1 | exact        |");
    EXPECT_EQ(rows[2], "|     2 | GONE.LEV   | -         |     - |     - | no file      |");
    EXPECT_EQ(rows[3], "|     3 | CLOSED.LEV | Test      |     - |     2 | not solvable |");
    // And the large level's row gives the route found, called bounded
    const std::string starry = "|     4 | STARRY.LEV | Starry    | ";
    const std::string rest = " |   120 | bounded      |";
    ASSERT_EQ(rows[4].size(), starry.size() + 5 + rest.size()) << rows[4];
    EXPECT_EQ(rows[4].substr(0, starry.size()), starry);
    EXPECT_EQ(rows[4].substr(starry.size() + 5), rest);
    std::string moves = rows[4].substr(starry.size(), 5);
    moves.erase(0, moves.find_first_not_of(' '));
    EXPECT_TRUE(run.Has(dir.Path("STARRY.LEV"), "1:1: note: level 4 \"Starry\": solvable: a route of " +
                                                    moves + " moves (120 stars), maybe not the shortest"))
        << run.out;
}

TEST(CheckPar, NamesTheLevelsLeftUnchecked) {
    // Given an index of two right levels
    TempDir dir;
    dir.Write("ONE.LEV", PlainLevel().Bytes());
    const std::string index = dir.Write("SET.LI", "2\r\nONE.LEV\r\nONE.LEV\r\n");
    // When it is checked with the table and no time
    const auto run = checkertest::Check({index}, WithPar(0));
    // Then both have their rows, with nothing known of them
    std::vector<std::string> rows;
    for (const std::string& line : run.lines) {
        if (line.rfind("| ", 0) == 0) rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 3U) << run.out;
    EXPECT_EQ(rows[1], "|     1 | ONE.LEV | -     |     - |     - | not checked |");
    EXPECT_EQ(rows[2], "|     2 | ONE.LEV | -     |     - |     - | not checked |");
}

}  // namespace
