// The example of the level maker's guide (docs/levels.md) is a right level,
// and the checker says of it just what the guide shows.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

// The blocks of ``` lines after the marker line, in order.
std::vector<std::vector<std::string>> BlocksAfter(const std::string& path, const std::string& marker) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> blocks;
    bool seen = false;
    bool inBlock = false;
    for (std::string line; std::getline(in, line);) {
        if (line == marker) seen = true;
        if (!seen) continue;
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            if (inBlock) blocks.emplace_back();
            continue;
        }
        if (inBlock) blocks.back().push_back(line);
    }
    return blocks;
}

TEST(GuideExample, IsARightLevelAndChecksAsTheGuideShows) {
    // Given the example level of the guide, saved with CR LF line ends beside its index
    const auto blocks =
        BlocksAfter(std::string(VORMLIN_SOURCE_DIR) + "/docs/levels.md", "<!-- example level CRYPT.LEV -->");
    ASSERT_GE(blocks.size(), 2U);
    std::string level;
    for (const std::string& line : blocks[0]) level += line + "\r\n";
    checkertest::TempDir dir;
    dir.Write("CRYPT.LEV", level);
    const std::string index = dir.Write("MYLEVELS.LI", "1\r\nCRYPT.LEV\r\n");
    // When the index is checked
    const auto run = checkertest::Check({index});
    // Then the output is the guide's, line for line, but for the directory
    const std::string prefix = dir.Path("");
    std::vector<std::string> shown;
    for (std::string line : run.lines) {
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        shown.push_back(line);
    }
    EXPECT_EQ(shown, blocks[1]);
    EXPECT_EQ(run.status, checker::CheckClean);
}

TEST(GuideExample, ItsParIsTheTableTheGuideShows) {
    // Given the example level beside its index, and the guide's output of a check with --par
    const std::string guide = std::string(VORMLIN_SOURCE_DIR) + "/docs/levels.md";
    const auto example = BlocksAfter(guide, "<!-- example level CRYPT.LEV -->");
    const auto par = BlocksAfter(guide, "<!-- par of the example -->");
    ASSERT_GE(example.size(), 1U);
    ASSERT_GE(par.size(), 1U);
    std::string level;
    for (const std::string& line : example[0]) level += line + "\r\n";
    checkertest::TempDir dir;
    dir.Write("CRYPT.LEV", level);
    const std::string index = dir.Write("MYLEVELS.LI", "1\r\nCRYPT.LEV\r\n");
    // When the index is checked with the table
    checker::CheckOptions options;
    options.par = true;
    const auto run = checkertest::Check({index}, options);
    // Then the output is the guide's, line for line, after the command, but for the directory
    const std::string prefix = dir.Path("");
    std::vector<std::string> shown = {"$ vormlin --check MYLEVELS.LI --par"};
    for (std::string line : run.lines) {
        if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
        shown.push_back(line);
    }
    EXPECT_EQ(shown, par[0]);
}

}  // namespace
