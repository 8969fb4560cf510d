// Level indexes as the game reads them: the count against the names listed,
// names too long, files that do not open with the game's lookup, and how the
// checker tells an index from a level file.

#include "checker/index_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

using checkertest::PlainLevel;
using checkertest::TempDir;

struct IndexCase {
    const char* what;
    std::string index;
    const char* expected;  // LINE:COLUMN: severity: the start of the text
};

TEST(IndexCheck, ReportsWhatTheGameMakesOfTheIndex) {
    const std::vector<IndexCase> cases = {
        {"more levels counted than named", "3\r\nONE.LEV\r\n",
         "1:1: error: the level count says 3 levels but the index lists only 1 name"},
        {"no name at all", "2\r\n", "1:1: error: the level count says 2 levels but the index lists no names"},
        {"more names than counted", "1\r\nONE.LEV\r\nONE.LEV\r\n",
         "3:1: warning: the level count says 1 level but the index lists 2 names: the game reads only the "
         "first 1, "
         "and \"ONE.LEV\" and any after it are never played"},
        {"a count of 0 with names", "0\r\nONE.LEV\r\n",
         "1:1: error: the level count is 0, so the game plays none of the 1 name listed"},
        {"a count of 0 alone", "0\r\n",
         "1:1: warning: the index holds no levels: a game goes straight to the victory"},
        {"a count with a fraction", "1.5\r\nONE.LEV\r\n",
         "1:1: warning: the level count 1.5 is not a whole number: the game counts 1 level"},
        {"a name too long", "1\r\nLONGERTHAN12.LEV\r\n",
         "2:1: warning: the file name \"LONGERTHAN12.LEV\" is longer than 12 characters"},
        {"a file that is not there", "1\r\nNOTHERE.LEV\r\n",
         "2:1: error: level 1: there is no file \"NOTHERE.LEV\""},
        {"an empty name", "2\r\nONE.LEV\r\n\r\n", "3:1: error: level 2 has an empty file name"},
        {"a name found ignoring case", "1\r\none.lev\r\n", "2:1: note: level 1 is the file "},
        {"a name above the index's folder", "1\r\n..\\ONE.LEV\r\n",
         "2:1: warning: the file name \"..\\ONE.LEV\" reaches outside the index's folder: the game reads it "
         "from there, but the level cannot travel with the pack"},
        {"an absolute name", "1\r\n/ONE.LEV\r\n",
         "2:1: warning: the file name \"/ONE.LEV\" reaches outside the index's folder"},
        {"a lone line feed among CR LF line ends", "1\nONE.LEV\r\n",
         "1:2: warning: a lone line feed (LF without CR) ends no field: the level count runs on over 2 "
         "lines"},
        {"an index is told by its count", "1\r\nONE.LEV\r\n",
         "1:1: note: read as a level index: its first field, \"1\", begins with a number"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Given an index beside a right level file
        TempDir dir;
        dir.Write("ONE.LEV", PlainLevel().Bytes());
        dir.Write("LONGERTHAN12.LEV", PlainLevel().Bytes());
        const std::string path = dir.Write("SET.LI", c.index);
        // When the index is checked
        const auto run = checkertest::Check({path});
        // Then the finding stands at its place in the index
        EXPECT_TRUE(run.Has(path, c.expected)) << "expected: " << c.expected << "\ngot:\n" << run.out;
    }
}

TEST(IndexCheck, ChecksEveryLevelItListsBesideIt) {
    // Given an index in a directory of its own, naming two levels, one of them in another case
    TempDir dir;
    checkertest::LevelText second = PlainLevel();
    second.name = "Second";
    second.stars = '3';
    dir.Write("levels/one.lev", PlainLevel().Bytes());
    const std::string secondPath = dir.Write("levels/TWO.LEV", second.Bytes());
    const std::string index = dir.Write("levels/SET.LI", "2\r\nONE.LEV\r\nTWO.LEV\r\n");
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then each level is checked from its own file and proved in playing order
    EXPECT_TRUE(run.Has(dir.Path("levels/one.lev"), "1:1: note: level 1 \"Test\": solvable in 6 moves"))
        << run.out;
    EXPECT_TRUE(run.Has(secondPath, "26:1: error: 3 stars are required")) << run.out;
    EXPECT_TRUE(run.Has(secondPath, "1:1: error: level 2 \"Second\": not solvable: the exit never opens"))
        << run.out;
    EXPECT_EQ(run.LastLine(), "3 files checked: 2 errors, 0 warnings; 1 level solvable, 1 not solvable");
    EXPECT_EQ(run.status, checker::CheckFoundErrors);
}

TEST(IndexCheck, AMissingLevelFileIsAnErrorOfTheIndexAndNotProved) {
    // Given an index naming a level file that is not there
    TempDir dir;
    dir.Write("ONE.LEV", PlainLevel().Bytes());
    const std::string index = dir.Write("SET.LI", "2\r\nONE.LEV\r\nGONE.LEV\r\n");
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then the index says so, and only the level that exists is counted
    EXPECT_TRUE(run.Has(index, "3:1: error: level 2: there is no file \"GONE.LEV\"")) << run.out;
    EXPECT_EQ(run.LastLine(), "2 files checked: 1 error, 0 warnings; 1 level solvable");
}

TEST(IndexCheck, TellsNamesThatLeaveTheIndexsFolder) {
    struct Case {
        const char* name;
        bool leaves;
    };
    const Case cases[] = {
        {"ONE.LEV", false},      {"LEVELS/ONE.LEV", false}, {"LEVELS\\ONE.LEV", false},
        {"./ONE.LEV", false},    {"A/../ONE.LEV", false},   {"..ONE.LEV", false},
        {"../ONE.LEV", true},    {"..\\ONE.LEV", true},     {"A/../../ONE.LEV", true},
        {"/home/ONE.LEV", true}, {"\\ONE.LEV", true},       {"A/./../B/../../ONE.LEV", true},
    };
    for (const Case& c : cases) EXPECT_EQ(checker::LeavesIndexFolder(c.name), c.leaves) << c.name;
}

TEST(IndexCheck, ALevelOutsideTheIndexsFolderIsStillReadAndChecked) {
    // Given an index in a folder of its own, naming a level beside the folder and one by its full path
    TempDir dir;
    const std::string level = dir.Write("ONE.LEV", PlainLevel().Bytes());
    const std::string index = dir.Write("pack/SET.LI", "2\r\n../ONE.LEV\r\n" + level + "\r\n");
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then both names earn the warning, and both levels are read and proved as the game plays them
    EXPECT_EQ(run.Count("reaches outside the index's folder"), 2) << run.out;
    EXPECT_TRUE(run.Has(index, "2:1: warning: the file name \"../ONE.LEV\" reaches outside")) << run.out;
    EXPECT_EQ(run.Count("solvable in 6 moves"), 2) << run.out;
    // (the full path also earns the warning of a name longer than 12 characters)
    EXPECT_EQ(run.LastLine(), "3 files checked: 0 errors, 3 warnings; 2 levels solvable");
}

TEST(IndexCheck, AFileThatBeginsWithARowIsALevelFile) {
    // Given a level file
    TempDir dir;
    const std::string path = dir.Write("ONE.LEV", PlainLevel().Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then it is taken for a level file, and the checker says so
    EXPECT_TRUE(run.Has(path, "1:1: note: read as a level file: its first field is no number but a map row"))
        << run.out;
}

}  // namespace
