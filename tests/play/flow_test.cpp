// A whole game: the levels in order, the level title, the reward box, the
// extra life at every tenth level, retries, giving up, and the three ends.

#include "play/flow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "play_test_support.h"
#include "support/random_state.h"

namespace {

using play::GameEnd;
using playtest::PlayTest;

constexpr std::string_view LifeBonusText = "  << +1 LIFE BONUS >>  ";
constexpr double NsPerSecond = 1e9;

// A walled level with the hero at (2, 2), the given tiles right of it in row 2,
// and the enemy shut in a cell of its own at (20, 39).
std::vector<std::string> CorridorMap(const std::string& rightOfHero) {
    std::vector<std::string> rows = playtest::WalledMap();
    rows[1] = "#@" + rightOfHero + std::string(38 - rightOfHero.size(), ' ') + "#";
    rows[18] = "#" + std::string(37, ' ') + "##";
    rows[19] = "#" + std::string(36, ' ') + "#&#";
    rows[20] = "#" + std::string(37, ' ') + "##";
    return rows;
}

class FlowTest : public PlayTest {
protected:
    // Levels whose files cannot be opened, so every level plays the map set here.
    void UseLevels(int count, const std::string& rightOfHero, float starsRequired = 0) {
        game.state.levelCount = static_cast<float>(count);
        game.state.levelIndex.assign(static_cast<std::size_t>(count), std::string());
        const auto rows = CorridorMap(rightOfHero);
        for (std::size_t i = 0; i < rows.size(); ++i) game.state.levelMap[i] = rows[i];
        game.state.levelName = "Hall";
        game.state.heroStartRow = 2;
        game.state.heroStartColumn = 2;
        game.state.enemyStartRow = 20;
        game.state.enemyStartColumn = 39;
        game.state.starsRequired = starsRequired;
    }
    // Types a key whenever the game waits in its turn loop with no key waiting:
    // the hero then shows on its start cell in its own colour.
    void AutoPlay(std::function<std::string()> nextKey) {
        host.afterCall = [this, nextKey](console::Console& c) {
            if (c.KeysWaiting() == 0 && Cell(2, 2) == '@' && InkColour(2, 2) == 15) {
                const std::string key = nextKey();
                if (!key.empty()) c.TypeKey(key);
            }
        };
    }
    double Seconds() const { return static_cast<double>(host.nowNs) / NsPerSecond; }
};

TEST_F(FlowTest, NoLevelsAtAllIsAVictoryAtOnce) {
    // Given a level index without levels
    UseLevels(0, "L");
    const auto version = console.ScreenVersion();
    // When a game is played
    const GameEnd end = play::RunGame(game);
    // Then it is won at once, with nothing drawn or played
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_EQ(game.state.levelNumber, 1);
    EXPECT_EQ(console.ScreenVersion(), version);
    EXPECT_TRUE(host.tones.empty());
}

TEST_F(FlowTest, EscapeAbandonsTheGame) {
    UseLevels(3, "$L");
    host.TypeAt(12, "d");
    host.TypeAt(12.5, "\x1b");
    const GameEnd end = play::RunGame(game);
    EXPECT_EQ(end, GameEnd::Abandoned);
    EXPECT_EQ(game.state.levelNumber, 1);
    EXPECT_EQ(game.state.score, 15);
    EXPECT_EQ(game.state.lives, 3);
}

TEST_F(FlowTest, ALevelStartsWithItsTitleTheHeroFlashAndTheStatusLines) {
    // Given a first level called Hall
    UseLevels(1, "L");
    game.state.levelNumber = 6;
    game.state.levelCount = 7;
    host.TypeAt(12, "\x1b");
    // When level 7 is played and given up
    const GameEnd end = play::RunGame(game);
    // Then the map, the title line and the status lines show
    EXPECT_EQ(end, GameEnd::Abandoned);
    EXPECT_EQ(RowText(1), std::string(40, '#'));
    EXPECT_EQ(RowText(2, 1, 4), "#@L ");
    EXPECT_EQ(RowText(20, 38, 40), "#&#");
    EXPECT_EQ(RowText(23), std::string(13, ' ') + "Level 7: Hall" + std::string(14, ' '));
    EXPECT_EQ(InkColour(23, 14), 15);
    EXPECT_EQ(RowText(24, 3, 11), "LIVES:  3");
    // And the level's start sounded with the hero's flash
    ASSERT_GE(host.tones.size(), 5u);
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{800, 1200, 900, 1600, 1000}));
}

TEST_F(FlowTest, AVeryLongLevelNameNeverScrollsTheMap) {
    // Given a level whose name is far longer than two rows
    UseLevels(1, "L");
    game.state.levelName = std::string(300, 'N');
    host.TypeAt(12, "\x1b");
    // When the level is played and given up
    ASSERT_EQ(play::RunGame(game), GameEnd::Abandoned);
    // Then the map stands where it was drawn and the title fills rows 23 and 24 at most
    EXPECT_EQ(RowText(1), std::string(40, '#'));
    EXPECT_EQ(RowText(2, 1, 3), "#@L");
    EXPECT_EQ(RowText(22), std::string(40, '#'));
    EXPECT_EQ(RowText(23), "Level 1: " + std::string(31, 'N'));
    EXPECT_EQ(RowText(24, 39, 40), "NN");
}

TEST_F(FlowTest, TheRewardBoxPaysTheBonusAndTenForEveryKeyHeld) {
    // Given a level with two keys before the exit
    UseLevels(1, "kkL");
    host.TypeAt(12, "d");
    host.TypeAt(12.5, "d");
    host.TypeAt(13, "d");
    // When the keys are picked up and the exit entered
    const GameEnd end = play::RunGame(game);
    // Then the game is won, paying 30 for the keys, the bonus of 50 and 20 more
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_EQ(game.state.score, 15 + 15 + 50 + 20);
    EXPECT_EQ(game.state.levelBonus, 55);
    EXPECT_EQ(game.state.keysHeld, 2);
    // And the box shows both amounts
    EXPECT_EQ(RowText(9, 12, 29), " + Level Rewards +");
    EXPECT_EQ(InkColour(9, 15), 14);
    EXPECT_EQ(RowText(11, 9, 33), "Level Complete:    50 pts");
    EXPECT_EQ(RowText(12, 9, 33), "Remaining Keys:    20 pts");
    EXPECT_EQ(InkColour(11, 9), 15);
    // Inside its two outlines, over a black panel
    EXPECT_EQ(Pixel(266, 98), 6);
    EXPECT_EQ(Pixel(60, 80), 6);
    EXPECT_EQ(Pixel(59, 61), 14);
    EXPECT_EQ(Pixel(265, 80), 14);
    EXPECT_EQ(Pixel(58, 99), 0);
    EXPECT_EQ(Pixel(267, 60), 0);
}

TEST_F(FlowTest, RetryCostsALifeAndLosesTheKeysAndStarsHeldButNotTheirPoints) {
    // Given a level with a key and a star and an exit that wants more stars
    UseLevels(1, "k*L", 5);
    host.TypeAt(12, "d");
    host.TypeAt(12.5, "d");
    host.TypeAt(13, "r");
    host.TypeAt(30, "\x1b");
    // When both are picked up and the level retried
    const GameEnd end = play::RunGame(game);
    // Then the level starts again from its map with nothing held, the points kept
    EXPECT_EQ(end, GameEnd::Abandoned);
    EXPECT_EQ(game.state.lives, 2);
    EXPECT_EQ(game.state.score, 25);
    EXPECT_EQ(game.state.keysHeld, 0);
    EXPECT_EQ(game.state.starsCollected, 0);
    EXPECT_EQ(RowText(2, 1, 5), "#@k*L");
    EXPECT_EQ(RowText(25, 3, 11), "KEYS:   0");
    EXPECT_EQ(RowText(25, 16, 22), " 0 /  5");
    EXPECT_EQ(RowText(24, 3, 11), "LIVES:  2");
}

TEST_F(FlowTest, RetryOnTheLastLifeEndsTheGameWithoutStartingTheLevelAgain) {
    // Given the last life and a coin next to the hero
    UseLevels(1, "$L");
    game.state.lives = 1;
    host.TypeAt(12, "d");
    host.TypeAt(12.5, "r");
    // When the coin is picked up and the level retried
    const GameEnd end = play::RunGame(game);
    // Then the game is over, and the level was not drawn again: the coin is still gone
    EXPECT_EQ(end, GameEnd::OutOfLives);
    EXPECT_EQ(game.state.lives, 0);
    EXPECT_EQ(game.state.score, 15);
    EXPECT_EQ(RowText(2, 1, 4), "# @L");
}

TEST_F(FlowTest, TenLevelsGiveAnExtraLifeAtTheTenthAndEndInVictory) {
    // Given ten levels whose exit is right next to the hero
    UseLevels(10, "L");
    AutoPlay([] { return "d"; });
    // And a look at rows 21 and 23 while level 10 begins: every print of the
    // growing text draws a new colour
    struct Seen {
        std::string row23;
        double atSeconds;
    };
    std::string titleBefore;
    std::vector<Seen> prints;
    double bonusShownAt = -1;
    int bonusColour = 0;
    double screenChangedAfterBonusAt = -1;
    std::uint64_t version = 0;
    std::uint32_t random = console.RandomState();
    auto autoPlay = host.afterCall;
    host.afterCall = [&](console::Console& c) {
        if (game.state.levelNumber == 10) {
            if (titleBefore.empty()) titleBefore = RowText(23);
            if (bonusShownAt < 0 && c.RandomState() != random) prints.push_back({RowText(23), Seconds()});
            if (bonusShownAt < 0 && RowText(21, 9, 31) == LifeBonusText) {
                bonusShownAt = Seconds();
                bonusColour = InkColour(21, 11);
                version = c.ScreenVersion();
            } else if (bonusShownAt >= 0 && screenChangedAfterBonusAt < 0 && c.ScreenVersion() != version) {
                screenChangedAfterBonusAt = Seconds();
            }
        }
        random = c.RandomState();
        autoPlay(c);
    };
    // When the game is played
    const GameEnd end = play::RunGame(game);
    // Then all ten are done, with one extra life
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_EQ(game.state.levelNumber, 11);
    EXPECT_EQ(game.state.lives, 4);
    EXPECT_EQ(game.state.score, 50 + 55 + 60 + 65 + 70 + 75 + 80 + 85 + 90 + 95);
    EXPECT_EQ(game.state.levelBonus, 100);
    // And the bonus text grew on row 23 over the old title in 23 prints, a tenth
    // of a second or more apart
    EXPECT_EQ(titleBefore, std::string(13, ' ') + "Level 9: Hall" + std::string(14, ' '));
    ASSERT_EQ(prints.size(), 23u);
    EXPECT_EQ(prints.front().row23, std::string(13, ' ') + "Level    Hall" + std::string(14, ' '));
    EXPECT_EQ(prints.back().row23, std::string(8, ' ') + std::string(LifeBonusText) + std::string(9, ' '));
    for (std::size_t i = 2; i < prints.size(); ++i) {
        EXPECT_GE(prints[i].atSeconds - prints[i - 1].atSeconds, 0.1) << i;
    }
    // Then stood on row 21 in yellow for two seconds
    EXPECT_EQ(bonusColour, 14);
    EXPECT_GT(screenChangedAfterBonusAt - bonusShownAt, 1.9);
    EXPECT_LT(screenChangedAfterBonusAt - bonusShownAt, 2.2);
}

TEST_F(FlowTest, RetryAtTheTenthLevelGivesNoSecondExtraLife) {
    UseLevels(10, "L");
    bool retried = false;
    AutoPlay([&] {
        const bool tenthUnderWay = RowText(23).find("Level 10") != std::string::npos;
        if (tenthUnderWay && !retried) {
            retried = true;
            return "r";
        }
        return "d";
    });
    const GameEnd end = play::RunGame(game);
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_TRUE(retried);
    EXPECT_EQ(game.state.lives, 3);
}

TEST_F(FlowTest, TheLevelBonusGoesOnGrowingInTheNextGame) {
    // Given a first game of three completed levels
    UseLevels(3, "L");
    AutoPlay([] { return "d"; });
    ASSERT_EQ(play::RunGame(game), GameEnd::Victory);
    ASSERT_EQ(game.state.score, 50 + 55 + 60);
    // When a second game is played
    play::NewGameReset(game.state);
    UseLevels(1, "L");
    const GameEnd end = play::RunGame(game);
    // Then its first level pays 65
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_EQ(game.state.score, 65);
    EXPECT_EQ(RowText(11, 9, 33), "Level Complete:    65 pts");
    EXPECT_EQ(game.state.levelBonus, 70);
}

// Runs a ten-level game starting at `startHundredths` and says how long the
// extra life's animation and hold took, in seconds.
double LifeBonusSeconds(std::int32_t startHundredths, double* bonusStartSeconds) {
    playtest::PlayBench run;
    run.host.startHundredths = startHundredths;
    run.host.limitNs = 600LL * 1000000000LL;
    auto& state = run.game.state;
    state.levelCount = 10;
    state.levelIndex.assign(10, std::string());
    const auto rows = CorridorMap("L");
    for (std::size_t i = 0; i < rows.size(); ++i) state.levelMap[i] = rows[i];
    state.heroStartRow = 2;
    state.heroStartColumn = 2;
    state.enemyStartRow = 20;
    state.enemyStartColumn = 39;
    double started = -1;
    double ended = -1;
    run.host.afterCall = [&](console::Console& c) {
        const double now = static_cast<double>(run.host.nowNs) / NsPerSecond;
        if (started < 0 && state.lives == 4) started = now;
        if (started >= 0 && ended < 0 && c.CellChar(21, 11) == '<' && c.CellChar(2, 2) != '@') ended = now;
        if (c.KeysWaiting() == 0 && c.CellChar(2, 2) == '@') c.TypeKey("d");
    };
    EXPECT_EQ(play::RunGame(run.game), GameEnd::Victory);
    if (bonusStartSeconds) *bonusStartSeconds = started;
    return ended - started;
}

TEST_F(FlowTest, ARandomBrightColourLiesInThirtyTwoToFortySevenForEveryDraw) {
    struct Case {
        std::uint32_t units;  // the draw, in 2^-24
        float colour;
    };
    constexpr Case Cases[] = {
        {0, 32}, {0x0FFFFF, 32}, {0x100000, 33}, {0x800000, 40}, {0xFFFFFF, 47},
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.units);
        // Given a generator whose next draw is this one
        testsupport::SetNextDraw(console, c.units);
        // When a bright colour is drawn
        const float colour = play::RandomBrightColour(console);
        // Then it is floor(draw x 16 + 32), worked out exactly
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(console.RandomState(), c.units);
    }
    // The last draw, 1 - 2^-24, would give 48 with the sum rounded to single precision.
    EXPECT_EQ(std::floor(16777215.0f / 16777216.0f * 16.0f + 32.0f), 48.0f);
}

TEST(FlowAtMidnight, TheExtraLifeEndsAfterItsLengthWhenMidnightFallsInIt) {
    // Given the length of the extra life's animation and hold at noon
    double bonusStart = 0;
    const double atNoon = LifeBonusSeconds(12 * 360000, &bonusStart);
    ASSERT_GT(atNoon, 4.0);
    for (double midnightAfterBonus : {1.0, 3.5}) {
        SCOPED_TRACE(midnightAfterBonus);
        // When the clock passes midnight during the animation, or during the hold
        const auto start =
            static_cast<std::int32_t>(8640000 - std::lround((bonusStart + midnightAfterBonus) * 100));
        // Then the extra life takes as long as ever
        EXPECT_NEAR(LifeBonusSeconds(start, nullptr), atNoon, 0.15);
    }
}

class FlowWithFilesTest : public FlowTest {
protected:
    FlowWithFilesTest() {
        char pattern[] = "/tmp/vormlin-flow-XXXXXX";
        directory = mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    ~FlowWithFilesTest() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }
    // Writes a level file with CR LF line ends.
    void WriteLevel(const std::string& name, const std::vector<std::string>& rows, const std::string& title) {
        std::ofstream out(name, std::ios::binary);
        for (const auto& row : rows) out << row << "\r\n";
        out << title << "\r\n"
            << "2,2\r\n"
            << "20,39\r\n"
            << "0\r\n";
    }
    std::filesystem::path directory;
    std::filesystem::path previous;
};

TEST_F(FlowWithFilesTest, AMissingLevelFileReplaysThePreviousMap) {
    // Given a first level file, and a second level whose file is missing
    WriteLevel("LEVEL1.TXT", CorridorMap("L"), "First Steps");
    game.state.levelCount = 2;
    game.state.levelIndex = {"LEVEL1.TXT", "MISSING.TXT"};
    AutoPlay([] { return "d"; });
    // When the game is played
    const GameEnd end = play::RunGame(game);
    // Then the second level was played on the first one's map and name
    EXPECT_EQ(end, GameEnd::Victory);
    EXPECT_EQ(game.state.score, 50 + 55);
    EXPECT_EQ(game.state.levelName, "First Steps");
    EXPECT_EQ(RowText(23), std::string(10, ' ') + "Level 2: First Steps" + std::string(10, ' '));
    EXPECT_EQ(RowText(20, 38, 40), "#&#");
}

}  // namespace
