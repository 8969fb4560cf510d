// The twelve levels that come with the game: each is right in every respect,
// and the route the checker finds for it plays through in the game's own turn.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/game_reader.h"
#include "checker/index_check.h"
#include "checker_test_support.h"
#include "game_replay.h"

namespace {

const std::string BundledIndex = std::string(VORMLIN_SOURCE_DIR) + "/data/NVLEVELS.LI";

TEST(BundledLevels, AreAllSolvableWithoutAWarning) {
    // Given the bundled level index
    std::ifstream probe(BundledIndex);
    if (!probe) GTEST_SKIP() << "no bundled levels in this tree";
    checkertest::TempDir dir;
    // When it is checked with a solution
    const auto run = checkertest::Check({BundledIndex}, dir.Path("solution.txt"));
    // Then nothing is wrong with any level, and each is solvable
    EXPECT_EQ(run.status, checker::CheckClean) << run.out;
    EXPECT_EQ(run.Count("warning:"), 0) << run.out;
    EXPECT_EQ(run.Count("error:"), 0) << run.out;
    EXPECT_EQ(run.Count("maybe not the shortest"), 0) << run.out;

    // And every route of the script plays through the game's own turn
    std::ifstream scriptFile(dir.Path("solution.txt"));
    std::vector<std::string> keysOfLevel(1);
    for (std::string line; std::getline(scriptFile, line);) {
        if (line.rfind("# Level ", 0) == 0) keysOfLevel.emplace_back();
        if (line.rfind("key ", 0) == 0 && line.size() == 5 && keysOfLevel.size() > 1) keysOfLevel.back() += line.substr(4);
    }
    checker::GameReader reader;
    std::ifstream indexFile(BundledIndex, std::ios::binary);
    std::ostringstream index;
    index << indexFile.rdbuf();
    checker::FileReport ignored(BundledIndex);
    const auto levels = checker::CheckIndex(index.str(), BundledIndex, reader, ignored);
    ASSERT_EQ(keysOfLevel.size(), levels.size() + 1);
    for (const auto& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        ASSERT_TRUE(reader.ReadLevel(level.path, level.number));
        const play::GameState& state = reader.Game().state;
        const auto replay = checkertest::ReplayRoute(
            state.levelMap, static_cast<int>(state.heroStartRow), static_cast<int>(state.heroStartColumn),
            state.starsRequired, keysOfLevel[static_cast<std::size_t>(level.number)],
            std::make_pair(static_cast<int>(state.enemyStartRow), static_cast<int>(state.enemyStartColumn)));
        EXPECT_TRUE(replay.completed) << replay.trouble << " after " << replay.pressesUsed << " presses";
    }
}

}  // namespace
