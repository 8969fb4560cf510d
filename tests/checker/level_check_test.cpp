// One level checked from the bytes an editor holds, a slice of work at a
// time: the findings with their map cells, what is known between slices, and
// the same verdict, fewest moves and route as the whole check gives.

#include "checker/level_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "checker_test_support.h"
#include "large_levels.h"

namespace {

using checker::LevelCheck;
using checker::Verdict;

std::string BundledBytes(const std::string& name) {
    std::ifstream in(std::string(VORMLIN_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int RouteMoves(const LevelCheck& check) {
    int moves = 0;
    for (const checker::RouteLeg& leg : check.Route()) moves += static_cast<int>(leg.keys.size());
    return moves;
}

TEST(LevelCheck, GivesEachBundledLevelTheVerdictAndFewestMovesOfTheWholeCheck) {
    const std::string index = std::string(VORMLIN_SOURCE_DIR) + "/data/NVLEVELS.LI";
    std::ifstream probe(index);
    if (!probe) GTEST_SKIP() << "no bundled levels in this tree";
    // Given what the whole check says of the bundled levels
    const auto whole = checkertest::Check({index}, "");
    for (int number = 1; number <= 12; ++number) {
        const std::string name =
            std::string("ARENA") + (number < 10 ? "0" : "") + std::to_string(number) + ".LEV";
        SCOPED_TRACE(name);
        std::string said;
        for (const std::string& line : whole.lines) {
            const std::size_t at = line.find(": solvable in ");
            if (line.find(name + ":") != std::string::npos && at != std::string::npos)
                said = line.substr(at + 2, line.find(" (", at) - at - 2);
        }
        ASSERT_FALSE(said.empty()) << whole.out;
        // When the level's bytes are checked in memory, a small slice at a time
        LevelCheck check(BundledBytes(name), number);
        int slices = 0;
        while (!check.Advance(500)) ++slices;
        // Then it is solvable in the same fewest moves, and the route has that many presses
        const checker::LevelKnown known = check.Known();
        EXPECT_TRUE(known.done);
        EXPECT_EQ(known.verdict, Verdict::Solvable);
        EXPECT_TRUE(known.fewestProven);
        EXPECT_EQ(known.text, said);
        EXPECT_EQ(RouteMoves(check), known.moves);
        EXPECT_TRUE(check.Findings().empty()) << check.Findings().front().finding.text;
    }
}

TEST(LevelCheck, TellsARouteKnownBeforeTheFewestMovesAreProven) {
    // Given an open room of 120 stars, whose search for the fewest moves stops at its bound
    const std::string bytes = checkertest::StarryLevel().Bytes();
    LevelCheck check(bytes);
    // When it is searched a slice at a time
    bool routeBeforeTheEnd = false;
    std::size_t lastSpent = 0;
    while (!check.Advance(5000)) {
        const checker::LevelKnown known = check.Known();
        // Then each slice does its share of work, and a route is soon known but not yet proven the fewest
        EXPECT_GT(known.situations, lastSpent);
        EXPECT_LE(known.situations, lastSpent + 5000);
        lastSpent = known.situations;
        if (known.moves > 0) {
            routeBeforeTheEnd = true;
            EXPECT_EQ(known.text,
                      "a route of " + std::to_string(known.moves) + " moves, the fewest not yet proven");
            EXPECT_EQ(check.Route().empty(), false);
        }
    }
    EXPECT_TRUE(routeBeforeTheEnd);
    // And the end is what the whole check says of the level
    const checker::LevelKnown known = check.Known();
    EXPECT_EQ(known.verdict, Verdict::RouteFound);
    EXPECT_FALSE(known.fewestProven);
    EXPECT_EQ(
        known.text,
        "solvable: a route of 259 moves, maybe not the shortest, as the search for the fewest moves stopped "
        "at 400000 situations");
    EXPECT_EQ(RouteMoves(check), 259);
}

TEST(LevelCheck, TheSameBytesGetTheSameAnswerWhateverTheSlices) {
    // Given a crowded level whose search stops at a bound of situations
    const std::string bytes = checkertest::CrowdedLevel().Bytes();
    checker::SearchLimits limits;
    limits.maxStates = 30000;
    // When it is checked in large slices and in small ones
    LevelCheck large(bytes, 1, limits);
    while (!large.Advance(1000000)) {
    }
    LevelCheck small(bytes, 1, limits);
    while (!small.Advance(37)) {
    }
    // Then both say the same
    EXPECT_EQ(large.Known().text, small.Known().text);
    EXPECT_EQ(large.Known().moves, small.Known().moves);
    EXPECT_EQ(RouteMoves(large), RouteMoves(small));
}

TEST(LevelCheck, NamesTheCellsOfItsFindingsAndOfAStarOutOfReach) {
    // Given a room of stars with one walled off, and a character outside the catalogue on the map
    checkertest::LevelText level = checkertest::WalledOffLevel(40);
    level.Put(9, 12, "4");
    LevelCheck check(level.Bytes());
    // When it is checked, before any slice of search
    // Then the finding stands at its map cell
    bool found = false;
    for (const checker::CellFinding& cell : check.Findings()) {
        if (cell.finding.text.find("\"4\" is not a tile") == std::string::npos) continue;
        found = true;
        EXPECT_EQ(cell.mapRow, 9);
        EXPECT_EQ(cell.mapColumn, 12);
    }
    EXPECT_TRUE(found);
    // And the verdict is known at once, with the star to mend
    const checker::LevelKnown known = check.Known();
    EXPECT_TRUE(known.done);
    EXPECT_EQ(known.situations, 0U);
    EXPECT_EQ(known.verdict, Verdict::NotSolvable);
    EXPECT_EQ(known.causeRow, 2);
    EXPECT_EQ(known.causeColumn, 39);
    EXPECT_TRUE(check.Advance(1));
}

TEST(LevelCheck, AnswersForALevelWhoseHeroIsOffTheMapAndCanBeDroppedMidSearch) {
    // Given a level whose hero starts off the map
    checkertest::LevelText off = checkertest::PlainLevel();
    off.heroStart = "30,2";
    LevelCheck lost(off.Bytes());
    // Then there is nothing to search, and it says why
    EXPECT_TRUE(lost.Advance(1));
    EXPECT_FALSE(lost.Known().startsOnMap);
    EXPECT_TRUE(lost.Route().empty());
    // And a check dropped part way through its search leaves nothing behind (the sanitizer build sees to it)
    auto dropped = std::make_unique<LevelCheck>(checkertest::StarryLevel().Bytes());
    EXPECT_FALSE(dropped->Advance(100));
    dropped.reset();
}

}  // namespace
