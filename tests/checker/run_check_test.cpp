// The check as a command: its exit statuses, its summary line, and the
// headless script it writes for the routes found.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/solution_script.h"
#include "checker_test_support.h"

namespace {

using checkertest::PlainLevel;
using checkertest::TempDir;

const std::string Fixtures = std::string(VORMLIN_TEST_DATA_DIR) + "/checker/fixtures/";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The key presses of one level in a script: the "key" lines after its heading.
// The route's moves of one level: the presses added to keep clear of the enemy left out.
std::string ScriptKeys(const std::vector<std::string>& script, int level) {
    std::string keys;
    bool inLevel = false;
    bool added = false;
    for (const std::string& line : script) {
        if (line.rfind("# Level ", 0) == 0)
            inLevel = line.rfind("# Level " + std::to_string(level) + " ", 0) == 0;
        if (line.rfind("# keep clear of the enemy", 0) == 0) added = true;
        if (line.rfind("# back on the route", 0) == 0) added = false;
        if (inLevel && !added && line.rfind("key ", 0) == 0 && line.size() == 5) keys += line.substr(4);
    }
    return keys;
}

TEST(RunCheck, ExitStatusSaysWhetherAnyFileHasAnError) {
    TempDir dir;
    checkertest::LevelText broken = PlainLevel();
    broken.Put(2, 8, " ");
    const std::string good = dir.Write("GOOD.LEV", PlainLevel().Bytes());
    const std::string bad = dir.Write("BAD.LEV", broken.Bytes());
    checkertest::LevelText warned = PlainLevel();
    warned.rows[9] += "xyz";
    const std::string warning = dir.Write("WARNED.LEV", warned.Bytes());
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int status;
        const char* onStderr;
    };
    const std::vector<Case> cases = {
        {"a right level", {good}, checker::CheckClean, ""},
        {"warnings only", {warning}, checker::CheckClean, ""},
        {"a level with an error", {good, bad}, checker::CheckFoundErrors, ""},
        {"no file at all", {}, checker::CheckUnusable, "no file given"},
        {"a file that is not there", {good, dir.Path("NOTHERE.LEV")}, checker::CheckUnusable, "cannot read"},
        {"a directory", {dir.Path("")}, checker::CheckUnusable, "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // When the files are checked
        const auto run = checkertest::Check(c.files);
        // Then the status tells, and a command that cannot be carried out says why on stderr
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        if (*c.onStderr != '\0') {
            EXPECT_NE(run.err.find(c.onStderr), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
        }
    }
}

TEST(RunCheck, EndsWithASummaryOfAllFiles) {
    // Given the fixtures: an index of two right levels, and a level that cannot be won
    // When they are checked together
    const auto run = checkertest::Check({Fixtures + "MAKER.LI", Fixtures + "LOCKED.LEV"});
    // Then every file is counted, with its errors, warnings and levels
    EXPECT_EQ(run.LastLine(), "4 files checked: 1 error, 1 warning; 2 levels solvable, 1 not solvable")
        << run.out;
    EXPECT_TRUE(run.Has(Fixtures + "maker1.lev",
                        "1:1: note: level 1 \"Key and Rubble\": solvable in 109 moves (5 "
                        "stars, 1 key, 1 door, 3 barriers)"))
        << run.out;
    EXPECT_TRUE(run.Has(Fixtures + "MAKER2.LEV",
                        "1:1: note: level 2 \"The Wall\": solvable in 38 moves (1 star, 1 "
                        "barrier)"))
        << run.out;
    EXPECT_TRUE(run.Has(Fixtures + "LOCKED.LEV",
                        "1:1: error: the level \"Two Locks and One Key\": not solvable: the "
                        "exit cannot be reached: it lies behind 2 doors, and only one key "
                        "can be reached"))
        << run.out;
    EXPECT_EQ(run.status, checker::CheckFoundErrors);
}

TEST(RunCheck, WritesAScriptThatStartsTheGameAndPlaysEachRoute) {
    // Given the fixture index, and a place for the script
    TempDir dir;
    const std::string scriptPath = dir.Path("solution.txt");
    // When it is checked with a solution asked for
    const auto run = checkertest::Check({Fixtures + "MAKER.LI"}, scriptPath);
    ASSERT_EQ(run.status, checker::CheckClean) << run.out << run.err;
    const auto script = Lines(ReadAll(scriptPath));
    ASSERT_GT(script.size(), 10U);
    // Then its first line says how to run it, on a copy of the levels, so that
    // the run's best scores are not written beside them
    EXPECT_EQ(script[0], "# d=$(mktemp -d) && cp -R " + Fixtures +
                             ". \"$d\" && vormlin --headless --script " + scriptPath +
                             " --game-dir \"$d\" /NOLOGO /LI:MAKER.LI");
    // And it waits for the title, starts the game and waits for the first level
    std::vector<std::string> commands;
    for (const std::string& line : script) {
        if (!line.empty() && line[0] != '#') commands.push_back(line);
    }
    ASSERT_GE(commands.size(), 3U);
    EXPECT_EQ(commands[0], "wait 12");
    EXPECT_EQ(commands[1], "key S");
    EXPECT_EQ(commands[2], "wait 9");
    // And every move is one key with a tenth of a second behind it
    // (but the Enter that names the player for the best scores, after the last level)
    for (std::size_t i = 3; i + 1 < commands.size(); ++i) {
        if (commands[i].rfind("key ", 0) == 0 && commands[i] != "key ENTER") {
            EXPECT_TRUE(commands[i] == "key w" || commands[i] == "key a" || commands[i] == "key s" ||
                        commands[i] == "key d")
                << commands[i];
            EXPECT_EQ(commands[i + 1], "wait 0.1");
        }
    }
    // And each level's moves are the route the check reported, the levels apart by the time between them
    EXPECT_EQ(ScriptKeys(script, 1).size(), 109U);
    EXPECT_EQ(ScriptKeys(script, 2).size(), 38U);
    EXPECT_NE(std::find(commands.begin(), commands.end(), "wait 11"), commands.end());
    EXPECT_EQ(commands.back(), "cells victory.txt");
    EXPECT_NE(run.out.find("solution script for " + Fixtures + "MAKER.LI written to " + scriptPath), std::string::npos)
        << run.out;
}

TEST(RunCheck, TheScriptWaitsLongerBeforeEveryTenthLevel) {
    // Given an index of eleven plain levels
    TempDir dir;
    dir.Write("ONE.LEV", PlainLevel().Bytes());
    std::string index = "11\r\n";
    for (int i = 0; i < 11; ++i) index += "ONE.LEV\r\n";
    const std::string indexPath = dir.Write("ELEVEN.LI", index);
    // When a solution is written
    const auto run = checkertest::Check({indexPath}, dir.Path("s.txt"));
    ASSERT_EQ(run.status, checker::CheckClean) << run.out;
    const auto script = Lines(ReadAll(dir.Path("s.txt")));
    // Then the wait before level 10 leaves room for the extra life, and the others do not
    int shortWaits = 0;
    int longWaits = 0;
    for (std::size_t i = 0; i + 1 < script.size(); ++i) {
        if (script[i] == "wait 16") {
            ++longWaits;
            EXPECT_EQ(script[i + 1].rfind("# Level 10 ", 0), 0U) << script[i + 1];
        }
        if (script[i] == "wait 11") ++shortWaits;
    }
    EXPECT_EQ(longWaits, 1);
    EXPECT_EQ(shortWaits, 9);
}

TEST(RunCheck, AScriptForALoneLevelSaysItNeedsAnIndex) {
    // Given a single level file
    TempDir dir;
    const std::string level = dir.Write("MINE.LEV", PlainLevel().Bytes());
    // When a solution is written for it
    const auto run = checkertest::Check({level}, dir.Path("s.txt"));
    const std::string script = ReadAll(dir.Path("s.txt"));
    // Then the script tells how to play it from an index of its own
    EXPECT_NE(script.find("/LI:ONE.LI"), std::string::npos) << script;
    EXPECT_NE(script.find("is a single level file, and the game plays levels only from a level"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("holding the two lines 1 and MINE.LEV"), std::string::npos) << script;
    EXPECT_EQ(ScriptKeys(Lines(script), 1), "dddddd");
}

TEST(RunCheck, TheScriptStopsAtALevelWithoutARoute) {
    // Given an index whose second level cannot be won
    TempDir dir;
    dir.Write("ONE.LEV", PlainLevel().Bytes());
    checkertest::LevelText closed = PlainLevel();
    closed.stars = "2";
    dir.Write("TWO.LEV", closed.Bytes());
    const std::string index = dir.Write("SET.LI", "3\r\nONE.LEV\r\nTWO.LEV\r\nONE.LEV\r\n");
    // When a solution is written
    checkertest::Check({index}, dir.Path("s.txt"));
    const std::string script = ReadAll(dir.Path("s.txt"));
    // Then it plays the first level and says why it ends at the second
    EXPECT_EQ(ScriptKeys(Lines(script), 1), "dddddd");
    EXPECT_NE(script.find("# Level 2 (TWO.LEV) has no route (it is not solvable): the script ends here."),
              std::string::npos)
        << script;
    EXPECT_EQ(ScriptKeys(Lines(script), 3), "");
}

TEST(RunCheck, AScriptThatCannotBeWrittenMakesTheCommandUnusable) {
    // Given a right level, and a script path in a directory that does not exist
    TempDir dir;
    const std::string level = dir.Write("ONE.LEV", PlainLevel().Bytes());
    // When the check is asked to write there
    const auto run = checkertest::Check({level}, dir.Path("no/such/dir/s.txt"));
    // Then it says so and ends with status 2
    EXPECT_EQ(run.status, checker::CheckUnusable);
    EXPECT_NE(run.err.find("cannot write the solution script"), std::string::npos) << run.err;
}

TEST(RunCheck, TheScriptNeverOverwritesAFileBeingChecked) {
    // Given a right level
    TempDir dir;
    const std::string level = dir.Write("ONE.LEV", PlainLevel().Bytes());
    // When the script is to be written over it
    const auto run = checkertest::Check({level}, level);
    // Then the command is refused and the level stays as it was
    EXPECT_EQ(run.status, checker::CheckUnusable);
    EXPECT_NE(run.err.find("the solution script would overwrite"), std::string::npos) << run.err;
    EXPECT_EQ(ReadAll(level), PlainLevel().Bytes());
}

TEST(RunCheck, TheScriptNeverOverwritesALevelTheIndexLists) {
    // Given an index of two levels, the second not there yet
    TempDir dir;
    const std::string index = dir.Write("GAME.LI", "2\r\nONE.LEV\r\nTWO.LEV\r\n");
    const std::string level = dir.Write("ONE.LEV", PlainLevel().Bytes());
    std::filesystem::create_symlink(level, dir.Path("link.txt"));
    // When the script is to be written over a level it lists: by its name,
    // in another letter case, through a link, or where a listed level would be
    for (const std::string& solution :
         {level, dir.Path("one.lev"), dir.Path("link.txt"), dir.Path("two.lev"), dir.Path("TWO.LEV")}) {
        const auto run = checkertest::Check({index}, solution);
        // Then the command is refused and nothing is written
        EXPECT_EQ(run.status, checker::CheckUnusable) << solution;
        EXPECT_NE(run.err.find("the solution script would overwrite"), std::string::npos)
            << solution << ": " << run.err;
        EXPECT_EQ(ReadAll(level), PlainLevel().Bytes()) << solution;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("TWO.LEV"))) << solution;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("two.lev"))) << solution;
    }
    // And a script beside them is written
    EXPECT_EQ(checkertest::Check({index}, dir.Path("s.txt")).err.find("would overwrite"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("s.txt")));
}

TEST(RunCheck, ALevelWhoseReadFailsIsAnErrorOnItsFileAndTheCheckGoesOn) {
    // Given an index whose first level is a file every read of which fails,
    // and a right second level
    TempDir dir;
    const std::string index = dir.Write("GAME.LI", "2\r\n/proc/self/mem\r\nTWO.LEV\r\n");
    dir.Write("TWO.LEV", PlainLevel().Bytes());
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then the failing file is an error of its own, and the next level is checked
    EXPECT_EQ(run.status, checker::CheckFoundErrors) << run.err;
    EXPECT_NE(run.out.find("/proc/self/mem"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("the file cannot be read: it cannot be opened or read"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("level 2 \"" + PlainLevel().name + "\": solvable"), std::string::npos) << run.out;
    // And the file named on the command line is refused as unreadable
    const auto named = checkertest::Check({"/proc/self/mem"});
    EXPECT_EQ(named.status, checker::CheckUnusable);
    EXPECT_NE(named.err.find("cannot read /proc/self/mem"), std::string::npos) << named.err;
}

}  // namespace
