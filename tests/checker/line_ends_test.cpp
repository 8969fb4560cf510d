// The real cause first: a file saved with Unix line ends earns one finding
// that names them, and the findings that follow from one stray comma say so.
// vormlin --check --fix-line-ends saves such files with CR LF line ends and
// leaves every other file as it is.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

namespace fs = std::filesystem;
using checkertest::LevelText;
using checkertest::PlainLevel;
using checkertest::TempDir;

const std::string UnixLineEnds =
    "1:1: error: the lines of this file end in LF alone (Unix line ends), and the game ends a line only at "
    "CR LF";

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

LevelText WithUnixLineEnds(LevelText level) {
    level.lineEnd = "\n";
    return level;
}

TEST(LineEnds, AFileSavedWithUnixLineEndsEarnsOneFindingThatNamesThem) {
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"a level file", "UNIX.LEV", WithUnixLineEnds(PlainLevel()).Bytes()},
        {"a level index", "UNIX.LI", "1\nPLAIN.LEV\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given the file saved with Unix line ends (and a right level beside it)
        TempDir dir;
        dir.Write("PLAIN.LEV", PlainLevel().Bytes());
        const std::string path = dir.Write(c.name, c.bytes);
        // When it is checked
        const auto run = checkertest::Check({path});
        // Then the one finding names the line ends at the first line, and nothing else is said
        ASSERT_EQ(run.lines.size(), 2U) << run.out;
        EXPECT_TRUE(run.Has(path, UnixLineEnds)) << run.out;
        EXPECT_NE(run.lines[0].find("vormlin --check --fix-line-ends FILE"), std::string::npos);
        EXPECT_EQ(run.LastLine(), "1 file checked: 1 error, 0 warnings; 0 levels solvable");
        EXPECT_EQ(run.status, checker::CheckFoundErrors);
    }
}

TEST(LineEnds, ALevelOfAnIndexWithUnixLineEndsEarnsTheOneFinding) {
    // Given a right index whose second level was saved with Unix line ends
    TempDir dir;
    dir.Write("PLAIN.LEV", PlainLevel().Bytes());
    const std::string unix = dir.Write("UNIX.LEV", WithUnixLineEnds(PlainLevel()).Bytes());
    const std::string index = dir.Write("SET.LI", "2\r\nPLAIN.LEV\r\nUNIX.LEV\r\n");
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then the level with Unix line ends earns the one finding, and the other is proved
    EXPECT_TRUE(run.Has(unix, UnixLineEnds)) << run.out;
    EXPECT_EQ(run.Count(unix + ":"), 1) << run.out;
    EXPECT_EQ(run.LastLine(), "3 files checked: 1 error, 0 warnings; 1 level solvable");
}

TEST(LineEnds, WhatFollowsFromAStrayCommaSaysSo) {
    // Given the plain level with a comma in map row 5, which moves every later field on by one
    TempDir dir;
    LevelText level = PlainLevel();
    level.Put(5, 10, ",");
    level.Put(3, 5, "\x01");  // before the comma: a finding of its own
    const std::string path = dir.Write("COMMA.LEV", level.Bytes());
    // When it is checked
    const auto run = checkertest::Check({path});
    // Then each finding made after the comma's says that it follows from it
    // (the start cells, read from fields moved on by one, among them), and
    // none before it
    const std::string cause = " (this follows from the comma at line 5, column 10)";
    int following = 0;
    for (const std::string& line : run.lines) {
        if (line.find(": warning: ") == std::string::npos && line.find(": error: ") == std::string::npos)
            continue;
        const bool follows = line.find(cause) != std::string::npos;
        const bool comma = line.find("map row 5 ends at this comma") != std::string::npos;
        const bool before = line.find("map row 3 holds character code 1") != std::string::npos;
        EXPECT_EQ(follows, !comma && !before) << line;
        following += follows ? 1 : 0;
    }
    EXPECT_GE(following, 5) << run.out;
    EXPECT_EQ(run.Count("map row 5 ends at this comma"), 1) << run.out;
    EXPECT_EQ(run.Count("an \"@\" away from the hero's start cell"), 1) << run.out;
    EXPECT_TRUE(run.Has(path, "3:5: warning: map row 3 holds character code 1")) << run.out;
}

TEST(LineEnds, FixLineEndsSavesSuchFilesWithCrLfAndLeavesTheOthersAlone) {
    // Given a level and an index saved with Unix line ends, and a right level
    TempDir dir;
    const std::string right = dir.Write("PLAIN.LEV", PlainLevel().Bytes());
    const std::string unix = dir.Write("UNIX.LEV", WithUnixLineEnds(PlainLevel()).Bytes());
    const std::string index = dir.Write("SET.LI", "2\nPLAIN.LEV\nUNIX.LEV\n");
    const auto long_ago = fs::last_write_time(right) - std::chrono::hours(24 * 365);
    fs::last_write_time(right, long_ago);
    // When they are checked with --fix-line-ends
    checker::CheckOptions options;
    options.fixLineEnds = true;
    const auto run = checkertest::Check({index, unix, right}, options);
    // Then the two are saved with CR LF line ends, byte for byte what the game wants
    EXPECT_EQ(Bytes(index), "2\r\nPLAIN.LEV\r\nUNIX.LEV\r\n");
    EXPECT_EQ(Bytes(unix), PlainLevel().Bytes());
    // And the output says what changed and what did not
    EXPECT_EQ(run.lines.at(0), index + ": saved with CR LF line ends (3 lines that ended in LF alone)");
    EXPECT_EQ(run.lines.at(1), unix + ": saved with CR LF line ends (26 lines that ended in LF alone)");
    EXPECT_EQ(run.lines.at(2), right + ": its lines end in CR LF already: not changed");
    // And the right file is not touched at all
    EXPECT_EQ(fs::last_write_time(right), long_ago);
    EXPECT_EQ(Bytes(right), PlainLevel().Bytes());
    // And the check that follows reads them as the game now does
    EXPECT_EQ(run.Count("error:"), 0) << run.out;
    EXPECT_EQ(run.status, checker::CheckClean) << run.out;
    // And a second run changes nothing
    const auto again = checkertest::Check({index, unix}, options);
    EXPECT_EQ(again.lines.at(0), index + ": its lines end in CR LF already: not changed");
    EXPECT_EQ(again.lines.at(1), unix + ": its lines end in CR LF already: not changed");
}

}  // namespace
