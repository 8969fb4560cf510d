// The enemy's move: hunting the hero when near, wandering otherwise, breaking
// barriers, dying on traps and hurting the hero, all judged from the cells.

#include "play/enemy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using playtest::PlayTest;

class EnemyTest : public PlayTest {
protected:
    EnemyTest() {
        game.state.heroStartRow = 3;
        game.state.heroStartColumn = 3;
    }
    void PlaceEnemy(float row, float column) {
        game.state.enemyRow = row;
        game.state.enemyColumn = column;
        game.state.enemyPrevRow = row;
        game.state.enemyPrevColumn = column;
        game.state.enemyAlive = 1;
        PrintAt(static_cast<int>(row), static_cast<int>(column), "&", 4);
    }
    void PlaceHero(float row, float column) {
        game.state.heroRow = row;
        game.state.heroColumn = column;
        game.state.heroPrevRow = row;
        game.state.heroPrevColumn = column;
        if (row >= 1 && row <= 25 && column >= 1 && column <= 40) {
            PrintAt(static_cast<int>(row), static_cast<int>(column), "@", 15);
        }
    }
    bool EnemyAt(float row, float column) const {
        return game.state.enemyRow == row && game.state.enemyColumn == column;
    }
};

TEST_F(EnemyTest, HuntsWithinSevenAndWandersFromEightAway) {
    struct Case {
        float heroRow, heroColumn;
        bool hunts;
    };
    const Case cases[] = {
        {17, 17, true}, {3, 3, true},    {17, 10, true}, {10, 3, true},   {18, 10, false},
        {2, 10, false}, {10, 18, false}, {10, 2, false}, {18, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heroRow << "," << c.heroColumn);
        // Given an enemy on an open floor and the hero at some distance
        console.ClearScreen();
        PlaceEnemy(10, 10);
        PlaceHero(c.heroRow, c.heroColumn);
        const auto randomBefore = console.RandomState();
        // When the enemy moves
        play::MoveEnemy(game);
        // Then only a wandering enemy rolls, and either way it has stepped
        EXPECT_EQ(console.RandomState() == randomBefore, c.hunts);
        EXPECT_FALSE(EnemyAt(10, 10));
    }
}

TEST_F(EnemyTest, HuntingStepsAlongTheLongerDistanceAndAlongTheRowOnEqualDistances) {
    struct Case {
        float heroRow, heroColumn, toRow, toColumn;
    };
    const Case cases[] = {
        {13, 13, 10, 11},  // equal distances: a column step
        {7, 7, 10, 9},    {14, 12, 11, 10}, {6, 12, 9, 10},
        {12, 5, 10, 9},   {10, 10, 10, 9},  // on the enemy's own cell: a step to the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heroRow << "," << c.heroColumn);
        console.ClearScreen();
        PlaceHero(c.heroRow, c.heroColumn);
        PlaceEnemy(10, 10);
        play::MoveEnemy(game);
        EXPECT_TRUE(EnemyAt(c.toRow, c.toColumn));
        EXPECT_EQ(game.state.enemyPrevRow, 10);
        EXPECT_EQ(game.state.enemyPrevColumn, 10);
        // The enemy shows on its new cell in its colour; the old cell is blank
        EXPECT_EQ(Cell(static_cast<int>(c.toRow), static_cast<int>(c.toColumn)), '&');
        EXPECT_EQ(InkColour(static_cast<int>(c.toRow), static_cast<int>(c.toColumn)), 4);
        EXPECT_EQ(Cell(10, 10), ' ');
    }
}

TEST_F(EnemyTest, BlockedHuntingStepTurnsToTheSideTheHeroIsOn) {
    struct Case {
        float heroRow, heroColumn;
        int wallRow, wallColumn;
        float toRow, toColumn;
    };
    const Case cases[] = {
        {12, 15, 10, 11, 11, 10},  // along the row, hero below: down
        {8, 15, 10, 11, 9, 10},    // along the row, hero above: up
        {15, 12, 11, 10, 10, 11},  // along the column, hero to the right: right
        {15, 8, 11, 10, 10, 9},    // along the column, hero to the left: left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heroRow << "," << c.heroColumn);
        console.ClearScreen();
        PlaceHero(c.heroRow, c.heroColumn);
        PlaceEnemy(10, 10);
        PrintAt(c.wallRow, c.wallColumn, "#", 8);
        play::MoveEnemy(game);
        EXPECT_TRUE(EnemyAt(c.toRow, c.toColumn));
        EXPECT_EQ(Cell(c.wallRow, c.wallColumn), '#');
        EXPECT_EQ(Cell(10, 10), ' ');
    }
}

TEST_F(EnemyTest, SideStepBreaksABarrierAndStopsAtAnythingElse) {
    struct Case {
        std::string side;
        bool breaks;
    };
    const Case cases[] = {{"~", true}, {"%", false}, {"#", false}, {"k", false}, {"@", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Given the way along the row walled and the cell below showing something
        console.ClearScreen();
        host.tones.clear();
        PlaceHero(12, 15);
        PlaceEnemy(10, 10);
        PrintAt(10, 11, "#", 8);
        PrintAt(11, 10, c.side);
        const float lives = game.state.lives;
        // When the enemy moves
        play::MoveEnemy(game);
        // Then it stays; a barrier is broken with its sound
        EXPECT_TRUE(EnemyAt(10, 10));
        EXPECT_EQ(Cell(10, 10), '&');
        EXPECT_EQ(Cell(11, 10), c.breaks ? ' ' : c.side[0]);
        const std::vector<int> barrierTones = {250, 500};
        EXPECT_EQ(ToneFrequencies(), c.breaks ? barrierTones : std::vector<int>());
        EXPECT_EQ(game.state.lives, lives);
        EXPECT_EQ(game.state.enemyAlive, 1);
    }
}

TEST_F(EnemyTest, BlockedInTheHerosOwnRowItStays) {
    // Given a wall between the enemy and the hero in the same row, open cells above and below
    PlaceHero(10, 14);
    PlaceEnemy(10, 10);
    PrintAt(10, 11, "#", 8);
    // When the enemy moves
    play::MoveEnemy(game);
    // Then it stays where it is
    EXPECT_TRUE(EnemyAt(10, 10));
    EXPECT_EQ(Cell(10, 10), '&');
    EXPECT_EQ(Cell(9, 10), ' ');
    EXPECT_EQ(Cell(11, 10), ' ');
}

TEST_F(EnemyTest, HuntingBreaksABarrierAndWalksThroughTheGapNextTime) {
    // Given a barrier between the enemy and the hero
    PlaceHero(10, 14);
    PlaceEnemy(10, 10);
    PrintAt(10, 11, "~", 3);
    // When the enemy moves
    play::MoveEnemy(game);
    // Then the barrier is gone with its sound and the enemy stays
    EXPECT_EQ(Cell(10, 11), ' ');
    EXPECT_TRUE(EnemyAt(10, 10));
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{250, 500}));
    // And its next move enters the gap
    play::MoveEnemy(game);
    EXPECT_TRUE(EnemyAt(10, 11));
    EXPECT_EQ(Cell(10, 11), '&');
    EXPECT_EQ(Cell(10, 10), ' ');
}

TEST_F(EnemyTest, HuntingIntoATrapKillsTheEnemyForFiftyPoints) {
    // Given a trap between the enemy and the hero
    PlaceHero(10, 14);
    PlaceEnemy(10, 10);
    PrintAt(10, 11, "%", 10);
    game.state.score = 100;
    // When the enemy moves
    play::MoveEnemy(game);
    // Then it dies with its sound and its points, vanishes, and the trap stays
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{100, 600, 120, 650}));
    EXPECT_EQ(game.state.score, 150);
    EXPECT_EQ(game.state.enemyAlive, 0);
    EXPECT_EQ(Cell(10, 10), ' ');
    EXPECT_EQ(Cell(10, 11), '%');
    EXPECT_TRUE(EnemyAt(10, 10));
    // And later moves in this level do nothing at all
    PrintAt(10, 10, "x");
    const auto version = console.ScreenVersion();
    const auto random = console.RandomState();
    play::MoveEnemy(game);
    EXPECT_EQ(console.ScreenVersion(), version);
    EXPECT_EQ(console.RandomState(), random);
    EXPECT_EQ(game.state.score, 150);
}

TEST_F(EnemyTest, TheHerosCopyOnTheCellJustLeftCountsAsTheHero) {
    // Given the hero has just stepped away from the enemy: its glyph still shows on the cell left
    PlaceEnemy(10, 10);
    PlaceHero(10, 12);
    game.state.heroPrevColumn = 11;
    PrintAt(10, 11, "@", 15);
    // When the enemy moves onto the cell just left
    play::MoveEnemy(game);
    // Then the hero is hurt: a life, its sound, and back to the start cell
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{100, 150, 120, 160}));
    EXPECT_EQ(game.state.lives, 2);
    EXPECT_EQ(game.state.heroRow, 3);
    EXPECT_EQ(game.state.heroColumn, 3);
    EXPECT_EQ(Cell(10, 12), ' ');
    // And the enemy stays
    EXPECT_TRUE(EnemyAt(10, 10));
    EXPECT_EQ(Cell(10, 10), '&');
}

TEST_F(EnemyTest, TheHitThatTakesTheLastLifeLeavesTheHeroWhereItIs) {
    game.state.lives = 1;
    PlaceEnemy(10, 10);
    PlaceHero(10, 11);
    play::MoveEnemy(game);
    EXPECT_EQ(game.state.lives, 0);
    EXPECT_EQ(game.state.heroRow, 10);
    EXPECT_EQ(game.state.heroColumn, 11);
    EXPECT_EQ(Cell(10, 11), '@');
}

TEST_F(EnemyTest, WanderingRollsAgainRatherThanTurnBackWhileAnotherWayIsFree) {
    // Given an enemy that last stepped up, far from the hero, free below and to the left
    PlaceHero(20, 30);
    PlaceEnemy(10, 10);
    PrintAt(9, 10, "#");
    PrintAt(10, 11, "#");
    game.state.enemyDirection = 1;
    ArrangeRolls({0, 3});
    // When the enemy moves and its first roll would turn it back down
    play::MoveEnemy(game);
    // Then that roll is drawn again and it goes left
    EXPECT_TRUE(EnemyAt(10, 9));
    EXPECT_EQ(game.state.enemyDirection, 3);
    EXPECT_EQ(Cell(10, 9), '&');
    EXPECT_EQ(Cell(10, 10), ' ');
}

TEST_F(EnemyTest, WanderingTurnsBackOnlyAtADeadEnd) {
    // Given an enemy that last stepped up into a dead end, free only below
    PlaceHero(20, 30);
    PlaceEnemy(10, 10);
    PrintAt(9, 10, "#");
    PrintAt(10, 9, "#");
    PrintAt(10, 11, "~");
    game.state.enemyDirection = 1;
    ArrangeRolls({0});
    // When the enemy moves
    play::MoveEnemy(game);
    // Then it steps back down
    EXPECT_TRUE(EnemyAt(11, 10));
    EXPECT_EQ(game.state.enemyDirection, 0);
}

TEST_F(EnemyTest, ABlockedWanderingRollIsNotDrawnAgain) {
    for (const std::string blocker : {"#", "~", "%", "$"}) {
        SCOPED_TRACE(blocker);
        console.ClearScreen();
        host.tones.clear();
        PlaceHero(20, 30);
        PlaceEnemy(10, 10);
        PrintAt(10, 11, blocker);
        game.state.enemyDirection = 0;
        ArrangeRolls({2, 3});
        play::MoveEnemy(game);
        // It stays: a wandering enemy neither breaks barriers nor dies on traps
        EXPECT_TRUE(EnemyAt(10, 10));
        EXPECT_EQ(Cell(10, 11), blocker[0]);
        EXPECT_EQ(game.state.enemyAlive, 1);
        EXPECT_EQ(game.state.enemyDirection, 0);
        EXPECT_TRUE(host.tones.empty());
    }
}

TEST_F(EnemyTest, WanderingIntoAHeroSymbolHurtsWithoutASound) {
    // Given the hero far away but a hero symbol on the map next to the enemy
    PlaceHero(20, 30);
    PlaceEnemy(10, 10);
    PrintAt(11, 10, "@", 15);
    ArrangeRolls({0});
    // When the enemy wanders into it
    play::MoveEnemy(game);
    // Then the hero loses a life and goes back to its start cell, silently
    EXPECT_EQ(game.state.lives, 2);
    EXPECT_EQ(game.state.heroRow, 3);
    EXPECT_EQ(game.state.heroColumn, 3);
    EXPECT_EQ(Cell(20, 30), ' ');
    EXPECT_TRUE(host.tones.empty());
    EXPECT_TRUE(EnemyAt(10, 10));
}

TEST_F(EnemyTest, TheCellLeftOnTheLastStepIsBlankedAgainWhenTheEnemyStays) {
    // Given an enemy that stepped from the left earlier, and a letter since printed there
    PlaceHero(20, 30);
    PlaceEnemy(10, 10);
    game.state.enemyPrevColumn = 9;
    PrintAt(10, 9, "@");
    PrintAt(10, 11, "#");
    ArrangeRolls({2});
    // When the enemy moves but stays
    play::MoveEnemy(game);
    // Then it is redrawn and its previous cell blanked once more
    EXPECT_TRUE(EnemyAt(10, 10));
    EXPECT_EQ(Cell(10, 10), '&');
    EXPECT_EQ(Cell(10, 9), ' ');
    EXPECT_EQ(game.state.lives, 3);
}

TEST_F(EnemyTest, TheGridsEdgeIsAWall) {
    struct Case {
        float enemyRow, enemyColumn, heroRow, heroColumn;
        int roll;
    };
    const Case cases[] = {
        {1, 1, 20, 30, 1},    // wandering up from row 1
        {25, 20, 5, 5, 0},    // wandering down from row 25
        {12, 40, 12, 30, 2},  // wandering right from column 40
        {12, 1, 12, 30, 3},   // wandering left from column 1
        {1, 40, 1, 47, -1},   // hunting past column 40
        {1, 20, -5, 20, -1},  // hunting above row 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemyRow << "," << c.enemyColumn);
        console.ClearScreen();
        console.Trap().fileError = 0;
        PlaceHero(c.heroRow, c.heroColumn);
        PlaceEnemy(c.enemyRow, c.enemyColumn);
        if (c.roll >= 0) ArrangeRolls({c.roll});
        play::MoveEnemy(game);
        EXPECT_TRUE(EnemyAt(c.enemyRow, c.enemyColumn));
        EXPECT_EQ(Cell(static_cast<int>(c.enemyRow), static_cast<int>(c.enemyColumn)), '&');
        EXPECT_EQ(console.Trap().fileError, 0);
    }
}

TEST_F(EnemyTest, AnEnemyStartingOutsideTheGridDrawsNothing) {
    // Given an enemy whose start cell lies outside the grid
    game.state.enemyRow = 0;
    game.state.enemyColumn = 0;
    game.state.enemyPrevRow = 0;
    game.state.enemyPrevColumn = 0;
    PlaceHero(20, 30);
    const auto version = console.ScreenVersion();
    // When it moves
    play::MoveEnemy(game);
    // Then it cannot step, and its draw fails under the trap without touching the screen
    EXPECT_TRUE(EnemyAt(0, 0));
    EXPECT_EQ(console.ScreenVersion(), version);
    EXPECT_NE(console.Trap().fileError, 0);
}

}  // namespace
