// The hero's turn: each pass polls one key, a movement key tries one step whose
// effect the target cell's character decides, the enemy answers, and the pass
// redraws the hero, blanks the cell left, and checks how the level goes on.

#include "play/turn.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "play_test_support.h"

namespace {

using play::TurnEnd;
using play::TurnPass;
using playtest::PlayTest;

class TurnTest : public PlayTest {
protected:
    TurnTest() {
        game.state.heroStartRow = 5;
        game.state.heroStartColumn = 5;
        game.state.enemyAlive = 0;
        PlaceHero(10, 10);
    }
    void PlaceHero(float row, float column) {
        game.state.heroRow = row;
        game.state.heroColumn = column;
        game.state.heroPrevRow = row;
        game.state.heroPrevColumn = column;
        PrintAt(static_cast<int>(row), static_cast<int>(column), "@", 15);
    }
    void PlaceEnemy(float row, float column) {
        game.state.enemyRow = row;
        game.state.enemyColumn = column;
        game.state.enemyPrevRow = row;
        game.state.enemyPrevColumn = column;
        game.state.enemyAlive = 1;
        PrintAt(static_cast<int>(row), static_cast<int>(column), "&", 4);
    }
    bool HeroAt(float row, float column) const {
        return game.state.heroRow == row && game.state.heroColumn == column;
    }
};

TEST_F(TurnTest, WhatTheTargetCellShowsDecidesTheStep) {
    struct Case {
        std::string shows;
        float keysHeld, starsCollected, starsRequired;
        bool moves;
        float scoreGain, keysAfter, starsAfter, livesAfter;
        std::vector<int> tones;
        std::optional<TurnEnd> end;
    };
    const std::vector<Case> cases = {
        {" ", 0, 0, 0, true, 0, 0, 0, 3, {}, std::nullopt},
        {"*", 0, 0, 3, true, 10, 0, 1, 3, {650, 1300}, std::nullopt},
        {"$", 0, 0, 0, true, 15, 0, 0, 3, {800, 1400}, std::nullopt},
        {"k", 0, 0, 0, true, 15, 1, 0, 3, {500, 1000}, std::nullopt},
        {"D", 2, 0, 0, true, 0, 1, 0, 3, {350, 700}, std::nullopt},
        {"D", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
        {"L", 0, 1, 2, false, 0, 0, 1, 3, {}, std::nullopt},
        {"L", 0, 2, 2, false, 0, 0, 2, 3, {}, TurnEnd::LevelComplete},
        {"L", 0, 0, 0, false, 0, 0, 0, 3, {}, TurnEnd::LevelComplete},
        {"~", 0, 0, 0, false, 0, 0, 0, 3, {250, 500}, std::nullopt},
        {"#", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
        {"@", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
        {"d", 1, 0, 0, false, 0, 1, 0, 3, {}, std::nullopt},
        {"K", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
        {"l", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
        {"7", 0, 0, 0, false, 0, 0, 0, 3, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows + " with " + std::to_string(static_cast<int>(c.keysHeld)) + " keys");
        // Given the hero at (10, 10) and the cell to its right showing something
        console.ClearScreen();
        host.tones.clear();
        PlaceHero(10, 10);
        PrintAt(10, 11, c.shows);
        game.state.keysHeld = c.keysHeld;
        game.state.starsCollected = c.starsCollected;
        game.state.starsRequired = c.starsRequired;
        game.state.score = 100;
        game.state.lives = 3;
        // When the player presses D
        const auto end = TurnPass(game, "d");
        // Then
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(HeroAt(10, c.moves ? 11 : 10), true);
        EXPECT_EQ(game.state.score, 100 + c.scoreGain);
        EXPECT_EQ(game.state.keysHeld, c.keysAfter);
        EXPECT_EQ(game.state.starsCollected, c.starsAfter);
        EXPECT_EQ(game.state.lives, c.livesAfter);
        EXPECT_EQ(ToneFrequencies(), c.tones);
        if (!c.end) {
            EXPECT_EQ(Cell(10, c.moves ? 11 : 10), '@');
            EXPECT_EQ(InkColour(10, c.moves ? 11 : 10), 15);
            if (c.moves) {
                EXPECT_EQ(Cell(10, 10), ' ');
            }
            if (c.shows == "~") {
                EXPECT_EQ(Cell(10, 11), ' ');
            }
        }
    }
}

TEST_F(TurnTest, TrapOrEnemyWithTwoLivesSendsTheHeroBackToItsStart) {
    for (const std::string hazard : {"%", "&"}) {
        SCOPED_TRACE(hazard);
        console.ClearScreen();
        host.tones.clear();
        game.state.lives = 2;
        PlaceHero(10, 10);
        PrintAt(10, 11, hazard);
        const auto end = TurnPass(game, "d");
        EXPECT_EQ(end, std::nullopt);
        EXPECT_EQ(game.state.lives, 1);
        EXPECT_TRUE(HeroAt(5, 5));
        EXPECT_EQ(Cell(5, 5), '@');
        EXPECT_EQ(Cell(10, 10), ' ');
        EXPECT_EQ(Cell(10, 11), hazard[0]);
        EXPECT_EQ(ToneFrequencies(), (std::vector<int>{100, 150, 120, 160}));
    }
}

TEST_F(TurnTest, TrapOnTheLastLifeEndsTheLevelBeforeTheEnemyMoves) {
    // Given one life, a trap to the right and an enemy near by
    game.state.lives = 1;
    PrintAt(10, 11, "%");
    PlaceEnemy(12, 10);
    // When the hero walks into the trap
    const auto end = TurnPass(game, "d");
    // Then the level ends out of lives, the hero's glyph stays and the enemy has not moved
    EXPECT_EQ(end, TurnEnd::OutOfLives);
    EXPECT_EQ(game.state.lives, 0);
    EXPECT_TRUE(HeroAt(10, 10));
    EXPECT_EQ(Cell(10, 10), '@');
    EXPECT_EQ(game.state.enemyRow, 12);
    EXPECT_EQ(Cell(12, 10), '&');
}

TEST_F(TurnTest, EveryStepTriedLetsTheEnemyMoveOnce) {
    struct Case {
        std::string shows;
        float keysHeld;
    };
    const Case cases[] = {{"#", 0}, {"D", 0}, {"L", 0}, {"~", 0}, {" ", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Given an enemy hunting from five rows below
        console.ClearScreen();
        PlaceHero(10, 10);
        PlaceEnemy(15, 10);
        PrintAt(10, 11, c.shows);
        game.state.keysHeld = c.keysHeld;
        game.state.starsRequired = 1;
        game.state.starsCollected = 0;
        // When the hero tries a step
        TurnPass(game, "d");
        // Then the enemy has come one row closer
        EXPECT_EQ(game.state.enemyRow, 14);
        EXPECT_EQ(Cell(14, 10), '&');
    }
}

TEST_F(TurnTest, NoStepNoEnemyMove) {
    for (const std::string& key :
         {std::string(), std::string("x"), std::string("\0H", 2), std::string("\0P", 2),
          std::string("\0K", 2), std::string("\0M", 2), std::string(" ")}) {
        SCOPED_TRACE(testing::PrintToString(key));
        console.ClearScreen();
        PlaceHero(10, 10);
        PlaceEnemy(15, 10);
        const auto end = TurnPass(game, key);
        EXPECT_EQ(end, std::nullopt);
        EXPECT_TRUE(HeroAt(10, 10));
        EXPECT_EQ(game.state.enemyRow, 15);
        EXPECT_EQ(Cell(10, 10), '@');
    }
}

TEST_F(TurnTest, MovementKeysWorkInBothCases) {
    struct Case {
        std::string key;
        float row, column;
    };
    const Case cases[] = {
        {"s", 11, 10}, {"S", 11, 10}, {"w", 9, 10}, {"W", 9, 10},
        {"d", 10, 11}, {"D", 10, 11}, {"a", 10, 9}, {"A", 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        console.ClearScreen();
        PlaceHero(10, 10);
        TurnPass(game, c.key);
        EXPECT_TRUE(HeroAt(c.row, c.column));
        EXPECT_EQ(game.state.heroPrevRow, 10);
        EXPECT_EQ(game.state.heroPrevColumn, 10);
        EXPECT_EQ(Cell(static_cast<int>(c.row), static_cast<int>(c.column)), '@');
        EXPECT_EQ(Cell(10, 10), ' ');
    }
}

TEST_F(TurnTest, ABarrierBreaksFirstAndIsWalkedThroughNext) {
    PrintAt(10, 11, "~");
    TurnPass(game, "d");
    EXPECT_TRUE(HeroAt(10, 10));
    EXPECT_EQ(Cell(10, 11), ' ');
    TurnPass(game, "d");
    EXPECT_TRUE(HeroAt(10, 11));
}

TEST_F(TurnTest, AnOpenedDoorIsGoneOnceTheHeroMovesOn) {
    game.state.keysHeld = 1;
    PrintAt(10, 11, "D");
    TurnPass(game, "d");
    EXPECT_EQ(game.state.keysHeld, 0);
    EXPECT_EQ(Cell(10, 11), '@');
    TurnPass(game, "d");
    EXPECT_EQ(Cell(10, 11), ' ');
}

TEST_F(TurnTest, TheCellLeftIsBlankedAgainOnEveryPassUntilTheNextMove) {
    // Given the hero has stepped right
    TurnPass(game, "d");
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // When something is shown on the cell it left and a pass runs without a key
        PrintAt(10, 10, "$");
        TurnPass(game, "");
        // Then that cell is blank again
        EXPECT_EQ(Cell(10, 10), ' ');
    }
}

TEST_F(TurnTest, AnEnemyOnTheCellJustLeftIsWipedFromTheScreenWhileItStaysThere) {
    // Given the hero stepped right from (10, 10) and an enemy right below that cell
    TurnPass(game, "d");
    PrintAt(11, 11, "#");
    PlaceEnemy(11, 10);
    // When the hero bumps into a wall and the enemy, blocked to its right, steps up
    // onto the cell left
    PrintAt(9, 11, "#");
    TurnPass(game, "w");
    // Then the enemy stands there, but the cell shows blank
    EXPECT_EQ(game.state.enemyRow, 10);
    EXPECT_EQ(game.state.enemyColumn, 10);
    EXPECT_EQ(Cell(10, 10), ' ');
    EXPECT_EQ(game.state.lives, 3);
}

TEST_F(TurnTest, FleeingStraightAwayFromAnAdjacentEnemyCostsALife) {
    // Given the enemy right behind the hero
    PlaceEnemy(10, 9);
    // When the hero steps straight away
    const auto end = TurnPass(game, "d");
    // Then the enemy catches the copy on the cell left: a life, and back to the start
    EXPECT_EQ(end, std::nullopt);
    EXPECT_EQ(game.state.lives, 2);
    EXPECT_TRUE(HeroAt(5, 5));
    EXPECT_EQ(Cell(5, 5), '@');
    EXPECT_EQ(Cell(10, 11), ' ');
    EXPECT_EQ(Cell(10, 10), ' ');
    EXPECT_EQ(Cell(10, 9), '&');
    EXPECT_EQ(ToneFrequencies(), (std::vector<int>{100, 150, 120, 160}));
}

TEST_F(TurnTest, TheEnemyTakingTheLastLifeEndsTheLevel) {
    game.state.lives = 1;
    PrintAt(10, 11, "#");
    PlaceEnemy(10, 9);
    const auto end = TurnPass(game, "d");
    EXPECT_EQ(end, TurnEnd::OutOfLives);
    EXPECT_EQ(game.state.lives, 0);
}

TEST_F(TurnTest, EscapeAbandonsAndRRetriesWithoutDrawingTheStatusLines) {
    struct Case {
        std::string key;
        std::optional<TurnEnd> end;
    };
    const Case cases[] = {
        {"\x1b", TurnEnd::Abandon},
        {"r", TurnEnd::Retry},
        {"R", TurnEnd::Retry},
        {"q", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        console.ClearScreen();
        PlaceHero(10, 10);
        EXPECT_EQ(TurnPass(game, c.key), c.end);
        // Only a pass that goes on draws the status lines
        EXPECT_EQ(RowText(24, 3, 8) == "LIVES:", !c.end.has_value());
        EXPECT_EQ(Cell(10, 10), '@');
    }
}

TEST_F(TurnTest, APassWithoutAKeyRedrawsTheHeroAndTheStatusLines) {
    PrintAt(10, 10, "@", 11);
    TurnPass(game, "");
    EXPECT_EQ(InkColour(10, 10), 15);
    EXPECT_EQ(RowText(24, 3, 11), "LIVES:  3");
}

TEST_F(TurnTest, TheGridsEdgeIsAWallForTheHero) {
    struct Case {
        float row, column;
        std::string key;
    };
    const Case cases[] = {{1, 1, "w"}, {1, 1, "a"}, {25, 40, "s"}, {25, 40, "d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        console.ClearScreen();
        console.Trap().fileError = 0;
        PlaceHero(c.row, c.column);
        TurnPass(game, c.key);
        EXPECT_TRUE(HeroAt(c.row, c.column));
        EXPECT_EQ(console.Trap().fileError, 0);
    }
}

TEST_F(TurnTest, AHeroStartingOutsideTheGridCannotMoveAndIsNotDrawn) {
    // Given a hero whose start cell lies outside the grid, and a map in row 1
    console.ClearScreen();
    PrintAt(1, 1, " # ");
    game.state.heroRow = 0;
    game.state.heroColumn = 0;
    game.state.heroPrevRow = 0;
    game.state.heroPrevColumn = 0;
    for (const std::string key : {"s", "d", ""}) {
        // When passes run
        const auto end = TurnPass(game, key);
        // Then the hero stays, nothing is printed for it, and the status lines still show
        EXPECT_EQ(end, std::nullopt);
        EXPECT_TRUE(HeroAt(0, 0));
        EXPECT_EQ(RowText(1, 1, 3), " # ");
        EXPECT_EQ(RowText(24, 3, 8), "LIVES:");
    }
}

TEST_F(TurnTest, TurnLoopRunsPassesUntilTheLevelEnds) {
    // Given keys typed while the loop runs
    host.TypeAt(0.01, "d");
    host.TypeAt(0.02, "s");
    host.TypeAt(0.5, "\x1b");
    // When the turn loop runs
    const TurnEnd end = play::TurnLoop(game);
    // Then it has taken both steps and ended with Escape
    EXPECT_EQ(end, TurnEnd::Abandon);
    EXPECT_TRUE(HeroAt(11, 11));
    EXPECT_EQ(Cell(11, 11), '@');
    EXPECT_EQ(Cell(10, 11), ' ');
}

}  // namespace
