// The proof of play: the fewest key presses that collect the stars and walk
// into the exit, the reasons given when there is no way, the bounds of the
// search, and routes that the game's own turn plays through.

#include "checker/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game_replay.h"

namespace {

using checker::Ground;
using checker::PlayField;
using checker::SearchRoute;
using checker::Verdict;

// A small map drawn in the game's own characters, the rest of the 22 x 40
// field walls; "@" marks the hero's start.
struct Sketch {
    std::array<std::string, play::MapRows> rows{};
    PlayField field;

    Sketch(const std::vector<std::string>& lines, int starsNeeded) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string row = r < lines.size() ? lines[r] : "";
            row.resize(play::MapColumns, '#');
            rows[r] = row;
            for (int c = 1; c <= play::MapColumns; ++c) {
                const char shows = row[static_cast<std::size_t>(c - 1)];
                Ground g = Ground::Block;
                switch (shows) {
                    case ' ':
                    case '$':
                        g = Ground::Floor;
                        break;
                    case '@':
                        g = Ground::Floor;
                        field.heroRow = static_cast<int>(r) + 1;
                        field.heroColumn = c;
                        break;
                    case '*':
                        g = Ground::Star;
                        break;
                    case 'k':
                        g = Ground::Key;
                        break;
                    case 'D':
                        g = Ground::Door;
                        break;
                    case '~':
                        g = Ground::Barrier;
                        break;
                    case 'L':
                        g = Ground::Exit;
                        break;
                    case '%':
                    case '&':
                        g = Ground::Hurt;
                        break;
                    default:
                        break;
                }
                field.At(static_cast<int>(r) + 1, c) = g;
            }
        }
        field.starsNeeded = starsNeeded;
    }
};

std::string AllKeys(const checker::SearchOutcome& outcome) {
    std::string keys;
    for (const auto& leg : outcome.legs) keys += leg.keys;
    return keys;
}

TEST(RouteSearch, FindsTheFewestPressesUnderTheGamesRules) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        int stars;
        int moves;
    };
    const std::vector<Case> cases = {
        {"a star on the way, the exit entered by a press into it", {"#####", "#@ * L#"}, 1, 4},
        {"a barrier costs a press to break and one to step in", {"####", "#@ ~ L#"}, 0, 5},
        {"a door takes the key picked up before it", {"###", "#@kD L#"}, 0, 4},
        {"a closed exit is walked past to the star behind the hero", {"###", "#*@L#"}, 1, 3},
        {"no star needed: straight to the exit", {"###", "#L@ *#"}, 0, 1},
        {"the key lies the other way", {"#########", "#k  @ D L#"}, 0, 10},
        {"the shorter of two ways to the exit", {"#######", "#@    L#", "# #####", "#      #"}, 0, 5},
        {"only the stars required are fetched, the nearer one",
         {"########", "#*  @ L  *#", "#  ####  #", "#        #"},
         1,
         8},
        {"a coin is floor", {"#####", "#@$$L#"}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given the map
        const Sketch sketch(c.map, c.stars);
        // When the route is searched
        const auto outcome = SearchRoute(sketch.field);
        // Then it is the fewest presses, and the game plays it through
        ASSERT_EQ(outcome.verdict, Verdict::Solvable) << outcome.reason;
        EXPECT_EQ(outcome.moves, c.moves);
        EXPECT_EQ(static_cast<int>(AllKeys(outcome).size()), outcome.moves);
        const auto replay =
            checkertest::ReplayRoute(sketch.rows, sketch.field.heroRow, sketch.field.heroColumn,
                                     static_cast<float>(c.stars), AllKeys(outcome));
        EXPECT_TRUE(replay.completed)
            << replay.trouble << " after " << replay.pressesUsed << " of " << AllKeys(outcome);
    }
}

TEST(RouteSearch, NamesEachLegOfTheRoute) {
    // Given a key, a door, a barrier, a star and the exit in a row
    const Sketch sketch({"#######", "#@kD~*L#"}, 1);
    // When the route is searched
    const auto outcome = SearchRoute(sketch.field);
    // Then each leg names its item and cell, with the presses that reach and use it
    ASSERT_EQ(outcome.verdict, Verdict::Solvable);
    ASSERT_EQ(outcome.legs.size(), 5U);
    const std::vector<checker::LegGoal> goals = {checker::LegGoal::Key, checker::LegGoal::Door,
                                                 checker::LegGoal::Barrier, checker::LegGoal::Star,
                                                 checker::LegGoal::Exit};
    const std::vector<std::string> keys = {"d", "d", "dd", "d", "d"};
    for (std::size_t i = 0; i < goals.size(); ++i) {
        EXPECT_EQ(outcome.legs[i].goal, goals[i]);
        EXPECT_EQ(outcome.legs[i].row, 2);
        EXPECT_EQ(outcome.legs[i].column, static_cast<int>(i) + 3);
        EXPECT_EQ(outcome.legs[i].keys, keys[i]);
    }
}

TEST(RouteSearch, SaysWhyALevelCannotBeWon) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        int stars;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no exit", {"####", "#@ *#"}, 1, "the map has no exit"},
        {"too few stars on the map",
         {"####", "#@*L#"},
         2,
         "the exit never opens: 2 stars are required and the map holds only 1 that can be collected"},
        {"a star walled off",
         {"######", "#@*L#*#"},
         2,
         "only 1 of the 2 required stars can be reached: 1 more is walled off, at row 2, column 6"},
        {"a star behind a door and no key",
         {"#####", "#@*L#", "#D###", "#*###"},
         2,
         "only 1 of the 2 required stars can be reached: 1 more lies behind doors that the keys within reach "
         "do not open, at row 4, column 2"},
        {"a star behind a trap",
         {"#####", "#@*L#", "#%###", "#*###"},
         2,
         "only 1 of the 2 required stars can be reached: 1 more is cut off by traps, at row 4, column 2"},
        {"the exit behind two doors and one key",
         {"#######", "#@kDD L#"},
         0,
         "the exit cannot be reached: it lies behind 2 doors, and only one key can be reached (the exit at "
         "row 2, "
         "column 7)"},
        {"the exit behind a door and no key",
         {"#####", "#@ D L#"},
         0,
         "the exit cannot be reached: it lies behind a door, and no key can be reached (the exit at row 2, "
         "column 6)"},
        {"the exit behind a trap",
         {"#####", "#@ % L#"},
         0,
         "the exit cannot be reached: traps cut it off from the hero's start (the exit at row 2, column 6)"},
        {"the exit walled off",
         {"#####", "#@ # L#"},
         0,
         "the exit cannot be reached: it is walled off from the hero's start (the exit at row 2, column 6)"},
        {"one key for the star's door or the exit's",
         {"#########", "#*D@kDL#"},
         1,
         "the required stars and the exit cannot both be reached: the keys within reach do not open the way "
         "to "
         "both"},
        {"an enemy glyph on the map hurts like a trap",
         {"#####", "#@&L#"},
         0,
         "the exit cannot be reached: traps cut it off from the hero's start (the exit at row 2, column 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given the map
        const Sketch sketch(c.map, c.stars);
        // When the route is searched
        const auto outcome = SearchRoute(sketch.field);
        // Then there is none, and the reason says why
        EXPECT_EQ(outcome.verdict, Verdict::NotSolvable);
        EXPECT_EQ(outcome.reason, c.reason);
    }
}

// Twenty stars scattered over an open room, which takes the search a while.
Sketch StarryRoom() {
    std::vector<std::string> map(22, "#" + std::string(38, ' ') + "#");
    map.front() = map.back() = std::string(40, '#');
    map[1][1] = '@';
    map[20][38] = 'L';
    const int cells[][2] = {{3, 7},   {5, 30},  {8, 12},  {10, 35}, {12, 4}, {14, 22}, {16, 9},
                            {18, 31}, {20, 5},  {4, 18},  {7, 25},  {9, 2},  {11, 15}, {13, 37},
                            {15, 28}, {17, 17}, {19, 12}, {6, 36},  {2, 33}, {20, 24}};
    for (const auto& cell : cells)
        map[static_cast<std::size_t>(cell[0] - 1)][static_cast<std::size_t>(cell[1] - 1)] = '*';
    return Sketch(map, 20);
}

TEST(RouteSearch, GivesARouteThatMayNotBeTheShortestWhenTheBoundStopsTheSearch) {
    // Given a room full of stars, and a search that may keep few situations
    const Sketch sketch = StarryRoom();
    checker::SearchLimits limits;
    limits.maxStates = 1000;
    // When the route is searched
    const auto outcome = SearchRoute(sketch.field, limits);
    // Then a route is found all the same, which the game plays through
    ASSERT_EQ(outcome.verdict, Verdict::RouteFound) << outcome.reason;
    EXPECT_EQ(outcome.reason, "the search for the fewest moves stopped at 1000 situations");
    const auto replay = checkertest::ReplayRoute(sketch.rows, 2, 2, 20, AllKeys(outcome));
    EXPECT_TRUE(replay.completed) << replay.trouble;
    // And it is no shorter than the fewest presses
    const auto best = SearchRoute(sketch.field);
    ASSERT_EQ(best.verdict, Verdict::Solvable);
    EXPECT_GE(outcome.moves, best.moves);
    EXPECT_GT(best.states, limits.maxStates);
}

TEST(RouteSearch, SaysUnknownWhenTheBoundStopsBothSearches) {
    // Given a room full of stars, and a search that may keep hardly any situation
    const Sketch sketch = StarryRoom();
    checker::SearchLimits limits;
    limits.maxStates = 5;
    // When the route is searched
    const auto outcome = SearchRoute(sketch.field, limits);
    // Then nothing is known, and the bound is named
    EXPECT_EQ(outcome.verdict, Verdict::Unknown);
    EXPECT_EQ(outcome.reason, "the search stopped at 5 situations without finding a route");
}

TEST(RouteSearch, StopsAtItsOuterGuard) {
    // Given a room full of stars, and an outer guard already passed
    const Sketch sketch = StarryRoom();
    checker::SearchLimits limits;
    limits.giveUpAt = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    limits.giveUpText = "when the guard was passed";
    // When the route is searched
    const auto outcome = SearchRoute(sketch.field, limits);
    // Then the guard is named
    EXPECT_NE(outcome.reason.find("when the guard was passed"), std::string::npos) << outcome.reason;
}

TEST(RouteSearch, CallsALevelLostBeforeAnySearchWhenWhatItNeedsIsOutOfReach) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        int stars;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a required star walled off in an open room",
         {"##########", "#@   *  L#", "#    #####", "#   #*#"},
         2,
         "only 1 of the 2 required stars can be reached: 1 more is walled off, at row 4, column 6"},
        {"more doors on the way than keys anywhere in reach",
         {"##########", "#@k D D *#", "#L########"},
         1,
         "none of the 1 required stars can be reached: 1 more lies behind doors that the keys within reach "
         "do "
         "not open, at row 2, column 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given the map
        const Sketch sketch(c.map, c.stars);
        // When the route is searched
        const auto outcome = SearchRoute(sketch.field);
        // Then the verdict comes without a single situation searched, naming the cell
        EXPECT_EQ(outcome.verdict, Verdict::NotSolvable);
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.states, 0U);
    }
}

TEST(RouteSearch, TheReachBeforeTheSearchNeverCallsAWinnableLevelLostNorDoesTheSteppedSearchDiffer) {
    // Given thousands of small random levels of walls, traps, stars, keys,
    // doors, barriers and exits
    std::uint32_t seed = 777;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    const std::string tiles = "      ##%**kkDD~~L";
    int provedAtOnce = 0;
    int winnable = 0;
    for (int level = 0; level < 4000; ++level) {
        std::vector<std::string> map(9, std::string(9, '#'));
        for (std::size_t row = 1; row + 1 < map.size(); ++row) {
            for (std::size_t column = 1; column + 1 < map[row].size(); ++column) {
                map[row][column] = tiles[next(static_cast<std::uint32_t>(tiles.size()))];
            }
        }
        map[1 + next(7)][1 + next(7)] = '@';
        int stars = 0;
        for (const std::string& row : map) stars += static_cast<int>(std::count(row.begin(), row.end(), '*'));
        const Sketch sketch(map, static_cast<int>(next(static_cast<std::uint32_t>(stars + 1))));
        SCOPED_TRACE(testing::PrintToString(map));
        // When the reach proves it lost before any search
        checker::SearchLimits limits;
        limits.maxStates = 20000;
        const auto quick = SearchRoute(sketch.field, limits);
        checker::SearchLimits alone = limits;
        alone.reachFirst = false;
        const auto full = SearchRoute(sketch.field, alone);
        if (full.verdict == Verdict::Solvable) ++winnable;
        // (and the search taken a slice at a time says just what the search says)
        checker::SteppedRouteSearch stepped(sketch.field, limits);
        while (!stepped.Advance(7)) {
        }
        EXPECT_EQ(stepped.Outcome().verdict, quick.verdict);
        EXPECT_EQ(stepped.Outcome().moves, quick.moves);
        EXPECT_EQ(stepped.Outcome().reason, quick.reason);
        if (quick.verdict != Verdict::NotSolvable || quick.states != 0) {
            // (the search ran: it says what the full search says)
            EXPECT_EQ(quick.verdict, full.verdict);
            EXPECT_EQ(quick.moves, full.moves);
            continue;
        }
        ++provedAtOnce;
        // Then the full search finds no route either
        ASSERT_NE(full.verdict, Verdict::Solvable) << quick.reason;
        ASSERT_NE(full.verdict, Verdict::RouteFound) << quick.reason;
    }
    // And the proof does its work, on a mix of winnable and lost levels
    EXPECT_GT(provedAtOnce, 400);
    EXPECT_GT(winnable, 400);
}

}  // namespace
