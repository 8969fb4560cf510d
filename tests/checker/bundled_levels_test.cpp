// The twelve levels that come with the game: each is right in every respect,
// and the script the checker writes for them wins each in the game's own turn,
// enemy included.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "checker/game_reader.h"
#include "checker/index_check.h"
#include "checker/level_play.h"
#include "checker_test_support.h"
#include "host/common/system/posix_game_files.h"

namespace {

const std::string BundledIndex = std::string(VORMLIN_SOURCE_DIR) + "/data/NVLEVELS.LI";

TEST(BundledLevels, AreAllSolvableWithoutAWarning) {
    // Given the bundled level index
    std::ifstream probe(BundledIndex);
    if (!probe) GTEST_SKIP() << "no bundled levels in this tree";
    checkertest::TempDir dir;
#ifdef VORMLIN_SANITIZED
    // The sanitizer build, many times slower, checks the levels without playing
    // the solution through (the other builds do both).
    const auto plain = checkertest::Check({BundledIndex}, "");
    EXPECT_EQ(plain.status, checker::CheckClean) << plain.out;
    EXPECT_EQ(plain.Count("warning:"), 0) << plain.out;
    EXPECT_EQ(plain.Count("error:"), 0) << plain.out;
    GTEST_SKIP() << "the solution's play-through runs in the other builds";
#endif
    // When it is checked with a solution
    const auto run = checkertest::Check({BundledIndex}, dir.Path("solution.txt"));
    // Then nothing is wrong with any level, and each is solvable
    EXPECT_EQ(run.status, checker::CheckClean) << run.out;
    EXPECT_EQ(run.Count("warning:"), 0) << run.out;
    EXPECT_EQ(run.Count("error:"), 0) << run.out;
    EXPECT_EQ(run.Count("maybe not the shortest"), 0) << run.out;

    // And the script's presses, played level after level as a game plays
    // them with the enemy in, win every level with every life kept
    std::ifstream scriptFile(dir.Path("solution.txt"));
    std::vector<std::string> keysOfLevel(1);
    for (std::string line; std::getline(scriptFile, line);) {
        if (line.rfind("# Level ", 0) == 0) keysOfLevel.emplace_back();
        if (line.rfind("key ", 0) == 0 && line.size() == 5 && keysOfLevel.size() > 1) keysOfLevel.back() += line.substr(4);
    }
    host::common::PosixGameFiles gameFiles;
    checker::GameReader reader(gameFiles);
    std::ifstream indexFile(BundledIndex, std::ios::binary);
    std::ostringstream index;
    index << indexFile.rdbuf();
    checker::FileReport ignored(BundledIndex);
    const auto levels = checker::CheckIndex(index.str(), BundledIndex, reader, ignored);
    ASSERT_EQ(keysOfLevel.size(), levels.size() + 1);
    checker::Carried carried = checker::StartOfGame();
    for (const auto& level : levels) {
        SCOPED_TRACE("level " + std::to_string(level.number));
        ASSERT_TRUE(reader.ReadLevel(level.path, level.number));
        const play::GameState& state = reader.Game().state;
        const checker::LevelStart start{state.Level(), level.number};
        const std::string& keys = keysOfLevel[static_cast<std::size_t>(level.number)];
        checker::LevelPlay play(start, carried);
        const float lives = play.State().lives;
        std::optional<play::TurnEnd> end;
        std::size_t pressed = 0;
        while (pressed < keys.size() && !end) end = play.Press(keys[pressed++]);
        ASSERT_TRUE(end.has_value() && *end == play::TurnEnd::LevelComplete) << "after " << pressed << " presses";
        EXPECT_EQ(pressed, keys.size());
        EXPECT_EQ(play.State().lives, lives);
        carried = play.AfterCompletion();
    }
}

}  // namespace
