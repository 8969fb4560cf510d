// Routes played with the enemy in: mended with waits where the enemy would
// catch the hero, changed to lead a hunting enemy into a trap where waiting
// does not help, changed to run from a hunting enemy where there is no trap
// to lead it into, and left as they are, with a note, where nothing is found.

#include "checker/route_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/game_reader.h"
#include "checker/index_check.h"
#include "checker/level_play.h"
#include "checker_test_support.h"
#include "host/common/system/posix_game_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = fs::path(VORMLIN_SOURCE_DIR) / "data";

struct ScriptedLevel {
    std::string keys;       // every press of the level
    std::string routeOnly;  // the presses without those added to keep clear of the enemy
};

std::vector<ScriptedLevel> LevelsOf(const std::string& scriptPath) {
    std::vector<ScriptedLevel> levels;
    std::ifstream script(scriptPath);
    bool added = false;
    for (std::string line; std::getline(script, line);) {
        if (line.rfind("# Level ", 0) == 0) levels.emplace_back();
        if (line.rfind("# keep clear of the enemy", 0) == 0) added = true;
        if (line.rfind("# back on the route", 0) == 0) added = false;
        if (line.rfind("key ", 0) == 0 && !levels.empty() && line.size() == 5) {
            levels.back().keys += line[4];
            if (!added) levels.back().routeOnly += line[4];
        }
    }
    return levels;
}

std::vector<checker::LevelStart> StartsOf(const std::string& indexPath) {
    host::common::PosixGameFiles gameFiles;
    checker::GameReader reader(gameFiles);
    std::ifstream indexFile(indexPath, std::ios::binary);
    std::ostringstream index;
    index << indexFile.rdbuf();
    checker::FileReport ignored(indexPath);
    std::vector<checker::LevelStart> starts;
    for (const auto& level : checker::CheckIndex(index.str(), indexPath, reader, ignored)) {
        reader.ReadLevel(level.path, level.number);
        const play::GameState& state = reader.Game().state;
        const checker::LevelStart start{state.Level(), level.number};
        starts.push_back(start);
    }
    return starts;
}

struct Played {
    bool completed = false;
    float livesLost = 0;
    checker::Carried after;
};

Played Play(const checker::LevelStart& level, const checker::Carried& carried, const std::string& keys) {
    Played played;
    checker::LevelPlay play(level, carried);
    const float lives = play.State().lives;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto end = play.Press(keys[i]);
        played.livesLost = lives - play.State().lives;
        if (end) {
            played.completed = *end == play::TurnEnd::LevelComplete && i + 1 == keys.size();
            played.after = play.AfterCompletion();
            break;
        }
    }
    return played;
}

TEST(RouteRepair, MendsTheBundledRoutesThatTheEnemySpoils) {
    // Given the first six bundled arenas in an index of their own
    checkertest::TempDir dir;
    std::string index = "6\r\n";
    for (int number = 1; number <= 6; ++number) {
        const std::string name = "ARENA0" + std::to_string(number) + ".LEV";
        std::ifstream in(DataDir / name, std::ios::binary);
        if (!in) GTEST_SKIP() << "no bundled levels in this tree";
        std::ostringstream bytes;
        bytes << in.rdbuf();
        dir.Write(name, bytes.str());
        index += name + "\r\n";
    }
    const std::string indexPath = dir.Write("SIX.LI", index);
    // When they are checked with a script asked for
    const auto run = checkertest::Check({indexPath}, dir.Path("s.txt"));
    // Then the fourth needs presses added and the sixth a trap for its hunting enemy
    EXPECT_TRUE(run.Has("", "level 4 \"Spike Hall\": the script wins level 4 in")) << run.out;
    EXPECT_TRUE(run.Has("", "more than the route, to keep clear of the enemy)")) << run.out;
    EXPECT_TRUE(run.Has("", "then the hero leads the hunting enemy into a trap)")) << run.out;
    EXPECT_EQ(run.Count("the script wins level"), 6) << run.out;
    EXPECT_EQ(run.Count("solvable in"), 6) << run.out;

    // And the script's presses, played level after level as a game plays
    // them, win every level with every life kept
    const auto levels = LevelsOf(dir.Path("s.txt"));
    const auto starts = StartsOf(indexPath);
    ASSERT_EQ(levels.size(), 6U);
    ASSERT_EQ(starts.size(), 6U);
    checker::Carried carried = checker::StartOfGame();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const Played played = Play(starts[i], carried, levels[i].keys);
        ASSERT_TRUE(played.completed);
        EXPECT_EQ(played.livesLost, 0);
        // While the fourth level's route without the added presses costs a life
        if (i == 3) {
            ASSERT_NE(levels[i].routeOnly, levels[i].keys);
            EXPECT_GT(Play(starts[i], carried, levels[i].routeOnly).livesLost, 0);
        }
        carried = played.after;
    }
}

TEST(RouteRepair, RunsFromAHuntingEnemyInTheOpenAndTakesTheRouteAgain) {
    // Given the Kennel, whose enemy hunts in the open with no trap nearby, as
    // the only level of a game
    checkertest::TempDir dir;
    std::ifstream in(DataDir / "ARENA07.LEV", std::ios::binary);
    if (!in) GTEST_SKIP() << "no bundled levels in this tree";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    dir.Write("ARENA07.LEV", bytes.str());
    const std::string indexPath = dir.Write("KENNEL.LI", "1\r\nARENA07.LEV\r\n");
    // When it is checked with a script asked for
    const auto run = checkertest::Check({indexPath}, dir.Path("s.txt"));
    // Then the script runs from the enemy and wins the level
    EXPECT_TRUE(run.Has("", "then the hero runs from the hunting enemy and takes the route again)")) << run.out;
    EXPECT_EQ(run.Count("the script wins level"), 1) << run.out;
    // And its presses, played as the game plays them, win with every life kept
    const auto levels = LevelsOf(dir.Path("s.txt"));
    const auto starts = StartsOf(indexPath);
    ASSERT_EQ(levels.size(), 1U);
    ASSERT_EQ(starts.size(), 1U);
    const Played played = Play(starts[0], checker::StartOfGame(), levels[0].keys);
    EXPECT_TRUE(played.completed);
    EXPECT_EQ(played.livesLost, 0);
}

// A corridor with a hunting enemy waiting in a shaft off it: no wait, no step
// aside and no trap gets the hero past.
checker::LevelStart Corridor() {
    checker::LevelStart level;
    for (std::string& row : level.levelMap) row = std::string(40, '#');
    auto put = [&](int row, int column, const std::string& text) {
        level.levelMap[static_cast<std::size_t>(row - 1)].replace(static_cast<std::size_t>(column - 1),
                                                                  text.size(), text);
    };
    for (int row = 2; row <= 4; ++row) put(row, 2, " ");
    put(5, 2, std::string(29, ' ') + "L");
    put(5, 20, "*");
    for (int row = 6; row <= 8; ++row) put(row, 12, " ");
    put(9, 12, "&");
    level.levelName = "Corridor";
    level.heroStartRow = 2;
    level.heroStartColumn = 2;
    level.enemyStartRow = 9;
    level.enemyStartColumn = 12;
    level.starsRequired = 1;
    return level;
}

TEST(RouteRepair, LeavesTheRouteAsItIsWhenNoWayPastTheEnemyIsFound) {
    // Given the corridor and its enemy-free route
    const std::string route = "sss" + std::string(29, 'd');
    checker::RepairLimits limits;
    limits.maxPlaces = 3000;
    // When it is played with the enemy in
    const checker::RepairOutcome outcome =
        checker::PlayRouteWithEnemy(Corridor(), checker::StartOfGame(), route, limits);
    // Then no winning presses are claimed, and the route is kept
    EXPECT_NE(outcome.verdict, checker::RepairVerdict::Wins);
    EXPECT_EQ(outcome.keys, route);
    EXPECT_FALSE(outcome.reason.empty());
}

TEST(RouteRepair, KeepsARouteTheEnemyNeverReaches) {
    // Given the plain level, whose enemy is walled in
    const checkertest::LevelText text = checkertest::PlainLevel();
    checker::LevelStart level;
    for (std::size_t i = 0; i < level.levelMap.size(); ++i) level.levelMap[i] = text.rows[i];
    level.heroStartRow = 2;
    level.heroStartColumn = 2;
    level.enemyStartRow = 20;
    level.enemyStartColumn = 37;
    level.starsRequired = 1;
    // When its route is played with the enemy in
    const auto outcome = checker::PlayRouteWithEnemy(level, checker::StartOfGame(), "dddddd");
    // Then it wins as it is, and nothing was searched
    EXPECT_EQ(outcome.verdict, checker::RepairVerdict::Wins);
    EXPECT_EQ(outcome.keys, "dddddd");
    EXPECT_EQ(outcome.places, 0U);
    EXPECT_EQ(outcome.after.state.score, 10 + 50);
}

}  // namespace
