// A level played away from the screen starts as the game starts it after the
// levels before, and a place kept in it plays on exactly as the play itself.

#include "checker/level_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "checker_test_support.h"

namespace {

// The plain level with the enemy's box taken away, so that it wanders.
checker::LevelStart OpenLevel(int number) {
    checkertest::LevelText text = checkertest::PlainLevel();
    for (int row = 18; row <= 21; ++row) text.Put(row, 34, "      ");
    text.Put(20, 37, "&");
    checker::LevelStart level;
    level.number = number;
    for (std::size_t i = 0; i < level.levelMap.size(); ++i) level.levelMap[i] = text.rows[i];
    level.levelName = "Open";
    level.heroStartRow = 2;
    level.heroStartColumn = 2;
    level.enemyStartRow = 20;
    level.enemyStartColumn = 37;
    level.starsRequired = 1;
    return level;
}

TEST(LevelPlay, AGameStartsWithTheGeneratorSeededAtNoonAndThreeLives) {
    // Given the console of a run that starts at 12:00:00
    console::VirtualClockHost host;
    console::Console console(host);
    console.SeedRandom(43200.0);
    // When the checker takes up a game at its first level
    const checker::Carried carried = checker::StartOfGame();
    // Then the generator stands where start-up left it, and nothing else has happened
    EXPECT_EQ(carried.randomState, console.RandomState());
    EXPECT_EQ(carried.state.lives, 3);
    EXPECT_EQ(carried.state.enemyDirection, 0);
    EXPECT_EQ(carried.state.score, 0);
    EXPECT_EQ(carried.state.levelBonus, 50);
}

TEST(LevelPlay, EveryTenthLevelGivesALifeAndDrawsTheBonusColours) {
    struct Case {
        int number;
        float lives;
        int draws;
    };
    const Case cases[] = {{9, 3, 0}, {10, 4, 23}, {11, 3, 0}, {20, 4, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.number));
        // Given a game carried to the level
        const checker::Carried carried = checker::StartOfGame();
        // When the level starts
        const checker::LevelPlay play(OpenLevel(c.number), carried);
        // Then the extra life and its 23 colours come only on the tenth levels
        EXPECT_EQ(play.State().lives, c.lives);
        console::VirtualClockHost host;
        console::Console console(host);
        console.SeedRandom(43200.0);
        for (int i = 0; i < c.draws; ++i) console.RandomUnit();
        EXPECT_EQ(play.Keep().randomState, console.RandomState());
    }
}

TEST(LevelPlay, APlaceKeptPlaysOnAsThePlayItself) {
    // Given a level whose enemy wanders, played some steps
    const checker::LevelStart level = OpenLevel(1);
    checker::LevelPlay whole(level, checker::StartOfGame());
    for (const char key : std::string("ssssdd")) whole.Press(key);
    const checker::PlayPoint kept = whole.Keep();
    // When the play goes on, and also from the place kept
    checker::LevelPlay resumed(whole, kept);
    checker::PlayPoint resumedPoint = kept;
    for (const char key : std::string("wwwwdddsawd")) {
        whole.Press(key);
        resumed.Press(key);
        resumedPoint = resumed.Keep(resumedPoint);
    }
    // Then both stand at the same place, screen, enemy and generator alike
    EXPECT_EQ(whole.Keep().Fingerprint(), resumed.Keep().Fingerprint());
    EXPECT_EQ(whole.Keep().Fingerprint(), resumedPoint.Fingerprint());
    EXPECT_NE(kept.Fingerprint(), resumedPoint.Fingerprint());
}

// A small room full of what a press can change: barriers, a key and a door,
// traps, stars, a coin and the exit, the enemy close enough to hunt.
checker::LevelStart CrowdedRoom() {
    checker::LevelStart level = OpenLevel(1);
    level.levelMap[19].replace(36, 1, " ");
    const struct {
        int row;
        int column;
        char tile;
    } tiles[] = {{4, 6, '~'}, {5, 3, '~'}, {3, 5, 'k'}, {6, 4, 'D'},  {5, 6, '%'}, {8, 8, '%'},
                 {3, 8, '*'}, {7, 3, '*'}, {4, 8, '$'}, {3, 10, 'L'}, {9, 9, '&'}};
    for (const auto& tile : tiles) {
        level.levelMap[static_cast<std::size_t>(tile.row - 1)][static_cast<std::size_t>(tile.column - 1)] =
            tile.tile;
    }
    level.levelMap[1].replace(5, 3, "   ");  // the plain level's star and exit
    level.heroStartRow = 4;
    level.heroStartColumn = 4;
    level.enemyStartRow = 9;
    level.enemyStartColumn = 9;
    level.starsRequired = 1;
    return level;
}

TEST(LevelPlay, APlaceTakenUpOnAPlayInUsePlaysOnAsOneTakenUpAfresh) {
    // Given places kept all over a crowded room, and one play that goes from
    // place to place in no order, each time taken up where it is
    const checker::LevelStart level = CrowdedRoom();
    const checker::LevelPlay origin(level, checker::StartOfGame());
    checker::LevelPlay work(origin);
    std::vector<checker::PlayPoint> places = {origin.Keep()};
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    int ends = 0;
    int livesLost = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Mostly one of the newest places, so that the play gets somewhere.
        const auto count = static_cast<std::uint32_t>(places.size());
        const std::uint32_t newest = std::min<std::uint32_t>(count, 6);
        const checker::PlayPoint& from = places[next(4) == 0 ? next(count) : count - 1 - next(newest)];
        const char key = "wasd"[next(4)];
        // When the same press is made there, and on a play taken up afresh
        work.TakeUp(from);
        const auto workEnd = work.Press(key);
        checker::LevelPlay fresh(origin, from);
        const auto freshEnd = fresh.Press(key);
        // Then the two stand at the same place: the end, every cell, the generator and the progress
        ASSERT_EQ(workEnd, freshEnd);
        const checker::PlayPoint workPoint = work.Keep(from);
        ASSERT_EQ(work.Keep().cells, fresh.Keep().cells);
        ASSERT_EQ(workPoint.cells, fresh.Keep(from).cells);
        ASSERT_EQ(workPoint.randomState, fresh.Keep().randomState);
        ASSERT_EQ(workPoint.progress, fresh.State().Progress());
        if (workEnd) {
            ++ends;
        } else {
            livesLost += workPoint.progress.lives < from.progress.lives ? 1 : 0;
            places.push_back(workPoint);
        }
    }
    // And the trials met what a press can do: lives lost and levels ended
    EXPECT_GT(ends, 0);
    EXPECT_GT(livesLost, 0);
}

TEST(LevelPlay, ACopyPlaysOnAsTheOriginalOnAClockOfItsOwn) {
    // Given a level whose enemy wanders, played some steps
    const checker::LevelStart level = OpenLevel(1);
    checker::LevelPlay original(level, checker::StartOfGame());
    for (const char key : std::string("sssd")) original.Press(key);
    // When a copy is made and both play the same keys
    checker::LevelPlay copy(original);
    for (const char key : std::string("ddwwwasd")) {
        original.Press(key);
        copy.Press(key);
    }
    // Then screen, enemy, generator and game alike stand at the same place
    EXPECT_EQ(original.Keep().Fingerprint(), copy.Keep().Fingerprint());
    EXPECT_EQ(original.State().Progress(), copy.State().Progress());
    EXPECT_EQ(original.Keep().cells, copy.Keep().cells);
}

TEST(LevelPlay, AConsoleCopyOnAnotherHostLeavesTheFirstHostsClockAlone) {
    // Given a console on one host, its generator put in a chosen state
    console::VirtualClockHost first;
    console::Console console(first);
    console.SetRandomState(0x123456);
    EXPECT_EQ(console.RandomState(), 0x123456U);
    // When a copy, pointed at another host, reads the clock and draws
    console::VirtualClockHost second;
    console::Console copy(console);
    copy.AttachHost(second);
    copy.ClockSeconds();
    const float drawn = copy.RandomUnit();
    // Then only the second host's clock moved, and the first console draws the same
    EXPECT_EQ(first.nowNs, 0);
    EXPECT_EQ(second.nowNs, console::VirtualNsPerCall);
    EXPECT_EQ(console.RandomUnit(), drawn);
}

TEST(LevelPlay, TheRewardIsCountedIntoWhatTheNextLevelStartsWith) {
    // Given the plain level won along its route
    const checker::LevelStart level = OpenLevel(1);
    checker::LevelPlay play(level, checker::StartOfGame());
    std::optional<play::TurnEnd> end;
    for (const char key : std::string("dddddd")) end = play.Press(key);
    ASSERT_EQ(end, play::TurnEnd::LevelComplete);
    // When the next level is prepared
    const checker::Carried next = play.AfterCompletion();
    // Then it keeps the star's points and the level bonus, and the bonus grows
    EXPECT_EQ(next.state.score, 10 + 50);
    EXPECT_EQ(next.state.levelBonus, 55);
    EXPECT_EQ(next.state.lives, 3);
}

}  // namespace
