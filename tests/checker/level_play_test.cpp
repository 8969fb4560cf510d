// A level played away from the screen starts as the game starts it after the
// levels before, and a place kept in it plays on exactly as the play itself.

#include "checker/level_play.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(second.nowNs, console::VirtualClockHost::NsPerCall);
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
