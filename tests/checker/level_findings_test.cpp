// The findings a level file earns, one small change to a right level at a
// time: each change and the line the checker must print for it, at the line
// and column of the file where the trouble stands.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

using checkertest::LevelText;
using checkertest::PlainLevel;

// One change to the plain level and the finding it must earn. The tables below are lists of these,
// and ExpectFinding runs one at a time.
struct FindingCase {
    const char* what;
    // Takes the level by reference because the change is made in place. It runs only when
    // ExpectFinding calls it, on a level built for that case alone.
    std::function<void(LevelText&)> change;
    // Lines and columns count from 1. A case may stop in mid-sentence: the one for a name too long
    // for the title line ends at "NNNN", which leaves the rest of the wording free to change.
    const char* expected;  // LINE:COLUMN: severity: the start of the text
};

// Builds a fresh plain level, applies the one change, writes the file, checks it and looks for the
// expected line in the output. It asks only that the line be there, so a change may earn other
// findings too without failing. The expectation does not end the test, so a failed case does not
// keep the later ones from running, and `what` in the message tells which case it was.
void ExpectFinding(const FindingCase& c) {
    checkertest::TempDir dir;
    // Given the right level with one change
    LevelText level = PlainLevel();
    // The change has to come before Bytes(), since the file is written from the level as it stands
    // at that call.
    c.change(level);
    const std::string path = dir.Write("CASE.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then the finding stands at its place
    EXPECT_TRUE(run.Has(path, c.expected)) << c.what << "\nexpected: " << c.expected << "\ngot:\n" << run.out;
}

// The ground the other tests stand on: they each change this level in some way and look for what
// the change brings. If the plain level earned a finding of its own, the tests that count warnings
// would fail for a reason that has nothing to do with their change.
TEST(LevelFindings, ARightLevelEarnsNoFindingAndIsSolvable) {
    // Given the plain level, which is right in every respect
    checkertest::TempDir dir;
    const std::string path = dir.Write("PLAIN.LEV", PlainLevel().Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then it is taken for a level file, proved, and nothing else is said
    EXPECT_EQ(run.status, checker::CheckClean);
    // Has can only show that a line is there, so the absence of findings is shown by counting the
    // severity words, and once more by the totals in the last line.
    EXPECT_EQ(run.Count("warning:"), 0) << run.out;
    EXPECT_EQ(run.Count("error:"), 0) << run.out;
    EXPECT_TRUE(run.Has(path, "1:1: note: read as a level file")) << run.out;
    // The hero starts at row 2, column 2 and the exit is at row 2, column 8, with the star at
    // column 6 on the way: 8 - 2 = 6 steps to the right.
    EXPECT_TRUE(run.Has(path, "1:1: note: the level \"Test\": solvable in 6 moves (1 star)")) << run.out;
    EXPECT_EQ(run.LastLine(), "1 file checked: 0 errors, 0 warnings; 1 level solvable");
}

// The hero and the enemy differ here: a blank on the enemy's start cell does earn a warning, as a
// case in MapMistakesAreReportedWhereTheyStand shows.
TEST(LevelFindings, TheHerosStartCellNeedsNoGlyph) {
    // Given the plain level without the hero's glyph: the hero is drawn on the level's first pass
    checkertest::TempDir dir;
    LevelText level = PlainLevel();
    // Only the glyph goes. The start cell itself is given by the heroStart field, which stays as
    // it was, so the level can still be proved solvable.
    level.Put(2, 2, " ");
    const std::string path = dir.Write("NOHERO.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then it earns no warning
    EXPECT_EQ(run.Count("warning:"), 0) << run.out;
    EXPECT_EQ(run.LastLine(), "1 file checked: 0 errors, 0 warnings; 1 level solvable");
}

TEST(LevelFindings, FormatSlipsAreReportedWhereTheyStand) {
    const std::vector<FindingCase> cases = {
        {"a lone line feed among CR LF line ends",
         [](LevelText& l) {
             // Row 1 has 40 characters, so the line feed that joins row 2 to it is character 41,
             // where the warning stands.
             l.rows[0] += "\n" + l.rows[1];
             // Row 2 now lives inside the first entry. Left in the list as well, it would be
             // written twice and push the later rows down by one. It must be copied before it is
             // erased.
             l.rows.erase(l.rows.begin() + 1);
         },
         "1:41: warning: a lone line feed (LF without CR) ends no field: map row 1 runs on over 2 lines"},
        {"a comma in a row", [](LevelText& l) { l.Put(5, 10, ","); },
         "5:10: warning: map row 5 ends at this comma: the rest of the line is read as map row 6"},
        {"leading blanks", [](LevelText& l) { l.rows[6] = "  #" + std::string(36, ' ') + "#"; },
         "7:1: warning: map row 7 begins with 2 blanks, which the game drops: the row is drawn 2 columns too "
         "far "
         "left; write it in double quotes to keep them"},
        {"leading tab", [](LevelText& l) { l.rows[6] = "\t#" + std::string(37, ' ') + "#"; },
         "7:1: warning: map row 7 begins with 1 blanks or tabs, which the game drops"},
        {"short rows, said once",
         [](LevelText& l) {
             // 1 + 28 + 1 = 30 characters, so the first cell missing is column 31, where the
             // warning stands.
             l.rows[8] = "#" + std::string(28, ' ') + "#";
             // This row has 32 characters and is short as well, but it only raises the count to 2:
             // the one warning stands at the first short row and gives that row's length.
             l.rows[9] = "#" + std::string(30, ' ') + "#";
         },
         "9:31: warning: 2 map rows are shorter than 40 characters (map row 9 has 30): the cells after the "
         "end of a "
         "row are empty floor"},
        {"a long row", [](LevelText& l) { l.rows[9] += "xyz"; },
         "10:41: warning: map row 10 has 43 characters: the game draws the first 40 and never shows \"xyz\""},
        {"too few fields", [](LevelText& l) { l.lines = 12; },
         "13:1: error: the file ends after 12 of its 28 fields: map rows 13 to 22, the level name, the start "
         "cells "
         "of the hero and the enemy and the number of stars required keep the values of the level played "
         "before it"},
        {"a number that is not one", [](LevelText& l) { l.heroStart = "2,two"; },
         "24:3: warning: the hero's start column \"two\" is not a number: the game reads 0"},
        {"a number with text behind it", [](LevelText& l) { l.stars = "1x"; },
         "26:1: warning: the number of stars required \"1x\" is not a plain number: the game reads 1"},
        {"an empty number", [](LevelText& l) { l.enemyStart = ",37"; },
         "25:1: warning: the enemy's start row is empty: the game reads 0"},
        {"a number too large", [](LevelText& l) { l.stars = "1e99"; },
         "26:1: error: the number of stars required \"1e99\" is too large for the game's numbers: the game "
         "stops "
         "reading the file here"},
        {"a name with a comma", [](LevelText& l) { l.name = "Hello, world"; },
         "23:6: warning: the level name ends at this comma: the rest of the line is read as the hero's start "
         "row; "
         "write the name in double quotes to keep the comma"},
        {"a control character in a row", [](LevelText& l) { l.Put(5, 10, "\t"); },
         "5:10: warning: map row 5 holds character code 9 (a tab), a control character: the game shows it as "
         "a "
         "glyph that blocks like a wall"},
        {"a control character in the name", [](LevelText& l) { l.name = "Te\x01st"; },
         "23:3: warning: the level name holds character code 1, a control character"},
        {"a NUL", [](LevelText& l) { l.rows[4].insert(9, std::string(1, '\0')); },
         "5:10: warning: NUL characters (code 0) in map row 5 are dropped"},
        {"a quote never closed", [](LevelText& l) { l.name = "\"Test"; },
         "23:1: error: the double quote that opens the level name is never closed"},
        {"text behind a closing quote", [](LevelText& l) { l.name = "\"Test\" and more"; },
         "23:7: warning: the characters after the closing quote of the level name are skipped"},
        {"text after the last field", [](LevelText& l) { l.after = "a note\r\n"; },
         "27:1: warning: the game reads nothing after the 28th field"},
    };
    for (const FindingCase& c : cases) ExpectFinding(c);
}

// Mistakes in what the map and the start values say, in a file that is otherwise well formed. A
// finding about a start cell on the map stands at that cell, such as 2:6 for a hero on a star. A
// start cell off the map has no such place, so the finding stands at the line of its numbers, 24:1
// or 25:1. A missing exit has no place at all and is reported at 1:1.
TEST(LevelFindings, MapMistakesAreReportedWhereTheyStand) {
    // Put overwrites as many cells as its text has characters, so two blanks at column 10 open
    // columns 10 to 11. In the short row the gap is at column 40, but the line has only 32
    // characters, so the finding stands at 9:33, just past its end.
    const std::vector<FindingCase> cases = {
        {"a gap in the top wall", [](LevelText& l) { l.Put(1, 10, "  "); },
         "1:10: warning: the map's top edge is not closed by walls: row 1, columns 10 to 11 can be entered"},
        {"a gap in the bottom wall", [](LevelText& l) { l.Put(22, 5, " "); },
         "22:5: warning: the map's bottom edge is not closed by walls: row 22, column 5 can be entered: from "
         "there "
         "the hero and the enemy can walk down onto the title and status lines"},
        {"a short row opens the right edge",
         [](LevelText& l) { l.rows[8] = "#" + std::string(30, ' ') + "#"; },
         "9:33: warning: the map's right edge is not closed by walls: column 40, row 9 can be entered"},
        {"the hero starts below the map", [](LevelText& l) { l.heroStart = "23,2"; },
         "24:1: error: the hero's start cell (row 23, column 2) is outside the map (rows 1 to 22, columns 1 "
         "to 40)"},
        {"the enemy starts above the map", [](LevelText& l) { l.enemyStart = "0,37"; },
         "25:1: warning: the enemy's start cell (row 0, column 37) is outside the map"},
        {"the hero starts on a star", [](LevelText& l) { l.heroStart = "2,6"; },
         "2:6: warning: the hero's start cell (row 2, column 6) shows a star \"*\", not a blank: the hero's "
         "glyph "
         "covers it, and the cell is empty floor once the hero moves on (the star is lost)"},
        {"the enemy starts on a coin",
         [](LevelText& l) {
             // The coin and the moved start must name the same cell: the warning is about the tile
             // that lies under the enemy's start.
             l.Put(5, 5, "$");
             l.enemyStart = "5,5";
         },
         "5:5: warning: the enemy's start cell (row 5, column 5) shows a coin \"$\", not a blank"},
        {"the enemy's start cell left blank", [](LevelText& l) { l.Put(20, 37, " "); },
         "20:37: warning: the enemy's start cell (row 20, column 37) does not show \"&\": the enemy stays "
         "invisible until its first move"},
        {"the enemy's start cell drawn blank", [](LevelText& l) { l.Put(20, 37, "\xff"); },
         "20:37: warning: the enemy's start cell (row 20, column 37) does not show \"&\""},
        {"both start on one cell", [](LevelText& l) { l.enemyStart = "2,2"; },
         "25:1: warning: the hero and the enemy start on the same cell"},
        {"a second hero", [](LevelText& l) { l.Put(4, 4, "@"); },
         "4:4: warning: a second \"@\" on the map: it is drawn as a tile, blocks the hero like a wall"},
        {"a hero glyph away from the start", [](LevelText& l) { l.heroStart = "3,3"; },
         "2:2: warning: an \"@\" away from the hero's start cell: it is drawn as a tile"},
        {"a second enemy", [](LevelText& l) { l.Put(21, 6, "&"); },
         "21:6: warning: a second \"&\" on the map: it is drawn as a tile and hurts the hero like a trap"},
        {"a letter in the wrong case", [](LevelText& l) { l.Put(5, 10, "d"); },
         "5:10: warning: \"d\" is not a tile: it blocks the hero and the enemy like a wall (once on the "
         "map); a "
         "door is \"D\""},
        {"a character drawn blank", [](LevelText& l) { l.Put(5, 10, "\xff"); },
         "5:10: warning: character code 255 looks like a blank on the screen and is empty floor to the game"},
        {"no exit", [](LevelText& l) { l.Put(2, 8, " "); },
         "1:1: error: the map has no exit \"L\": the level can never be finished"},
        {"too few stars", [](LevelText& l) { l.stars = '3'; },
         "26:1: error: 3 stars are required, but the map holds only 1 that the hero can collect: the exit "
         "never "
         "opens"},
        {"no star required", [](LevelText& l) { l.stars = '0'; },
         "26:1: warning: the number of stars required is 0: the exit is open from the start"},
        {"a part of a star required", [](LevelText& l) { l.stars = "0.5"; },
         "26:1: warning: the number of stars required, 0.5, is not a whole number: the exit opens at 1 star"},
        {"a start row not whole", [](LevelText& l) { l.heroStart = "2.5,2"; },
         "24:1: warning: the hero's start row 2.5 is not a whole number: the game uses 2"},
        {"a name too long for the title line", [](LevelText& l) { l.name = std::string(32, 'N'); },
         "23:1: warning: the title line \"Level 1: NNNN"},
    };
    for (const FindingCase& c : cases) ExpectFinding(c);
}

// Repeats of one stray character are gathered into a single warning with a count, so a map full of
// them does not bury the other findings.
TEST(LevelFindings, ACharacterOutsideTheCatalogueIsReportedOnce) {
    // Given a level with the same stray letter in three places
    checkertest::TempDir dir;
    LevelText level = PlainLevel();
    level.Put(5, 10, "x");
    level.Put(6, 10, "x");
    level.Put(7, 12, "x");
    const std::string path = dir.Write("X.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then one warning counts them all, at the first
    EXPECT_EQ(run.Count("\"x\" is not a tile"), 1) << run.out;
    // The count above would hold wherever the warning stood. This line ties it to 5:10, the first
    // of the three in reading order, and to the total of 3.
    EXPECT_TRUE(run.Has(path,
                        "5:10: warning: \"x\" is not a tile: it blocks the hero and the enemy like a wall (3 "
                        "times on the map)"))
        << run.out;
}

// The counterpart of the comma and leading-blank cases in FormatSlipsAreReportedWhereTheyStand:
// inside quotes the same characters belong to the field. They are then judged as map cells, so
// they can still earn findings about the map.
TEST(LevelFindings, QuotesKeepCommasAndLeadingBlanksWithoutAWord) {
    // Given rows written in double quotes, one with a comma and one with leading blanks
    checkertest::TempDir dir;
    LevelText level = PlainLevel();
    // Between the quotes stand 1 + 3 + 1 + 34 + 1 = 40 characters, a full row. The comma is map
    // column 5 but character 6 of the line, as the opening quote takes the first place.
    level.rows[4] = "\"#   ," + std::string(34, ' ') + "#\"";
    // Again 40 characters between the quotes. The two blanks are kept, so column 1 is open floor
    // where the wall should be, and that cell is character 2 of the line.
    level.rows[5] = "\"  #" + std::string(36, ' ') + "#\"";
    level.name = "\"Hello, world\"";
    const std::string path = dir.Write("QUOTED.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then the comma and the blanks are the row's own: no word about them
    EXPECT_EQ(run.Count("ends at this comma"), 0) << run.out;
    EXPECT_EQ(run.Count("begins with"), 0) << run.out;
    EXPECT_TRUE(run.Has(path, "5:6: warning: \",\" is not a tile")) << run.out;
    EXPECT_TRUE(run.Has(path, "6:2: warning: the map's left edge is not closed by walls: column 1, row 6"))
        << run.out;
    EXPECT_TRUE(run.Has(path, "1:1: note: the level \"Hello, world\": solvable")) << run.out;
}

// A value that was never in the file must not be judged as if someone had written it there.
TEST(LevelFindings, ValuesNotInTheFileEarnOnlyTheFindingOfItsEnd) {
    // Given a level file that ends after its map
    checkertest::TempDir dir;
    LevelText level = PlainLevel();
    // Keeps the 22 map rows and drops the last four lines, which hold the other six fields.
    level.lines = 22;
    const std::string path = dir.Write("SHORT.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then the missing fields are one error, and the zeros the game keeps earn nothing more
    EXPECT_TRUE(run.Has(path, "23:1: error: the file ends after 22 of its 28 fields")) << run.out;
    EXPECT_EQ(run.Count("start cell"), 1) << run.out;  // the list of missing fields names them
    // Zero stars written in the file would earn "the number of stars required is 0". The error
    // about the missing fields names that number too, but without the word "is" behind it, so this
    // count stays at 0.
    EXPECT_EQ(run.Count("required is"), 0) << run.out;
    EXPECT_EQ(run.status, checker::CheckFoundErrors);
}

}  // namespace
