// The tile catalogue, the point values set at start-up and the reset before
// every game.

#include "play/tiles.h"

#include <gtest/gtest.h>

#include <optional>

#include "play/game_state.h"

namespace {

using play::TileKind;

// Position in the table matters: row i is compared with the tile at index i, so moving a tile
// within the catalogue fails here even when its symbol and colour stay the same.
TEST(TileCatalogue, HoldsTheTenTilesInCatalogueOrder) {
    struct Case {
        TileKind kind;
        char symbol;
        float colour;
    };
    const Case cases[] = {
        {TileKind::Wall, '#', 8},  {TileKind::Barrier, '~', 3}, {TileKind::Door, 'D', 7},
        {TileKind::Trap, '%', 10}, {TileKind::Exit, 'L', 15},   {TileKind::Key, 'k', 14},
        {TileKind::Star, '*', 9},  {TileKind::Coin, '$', 2},    {TileKind::Hero, '@', 15},
        {TileKind::Enemy, '&', 4},
    };
    // Stops the test on a size mismatch, because the loop indexes the catalogue by the table's
    // length and would read past the end of a shorter one.
    ASSERT_EQ(play::Tiles().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].symbol);
        EXPECT_EQ(play::Tiles()[i].symbol, cases[i].symbol);
        EXPECT_EQ(play::SymbolOf(cases[i].kind), cases[i].symbol);
        EXPECT_EQ(play::ColourOf(cases[i].kind), cases[i].colour);
        // Closes the round trip: Wall gives '#', and '#' must give Wall again. Two tiles sharing a
        // symbol would fail for one of them, since a symbol yields a single kind.
        EXPECT_EQ(play::KindOf(cases[i].symbol), cases[i].kind);
    }
}

TEST(TileCatalogue, KnowsNoKindForTheBlankOrCharactersOutsideIt) {
    // 'd', 'K' and 'l' are the other-case forms of 'D', 'k' and 'L', so the lookup must be
    // case-sensitive. The blank has no kind either, although it is a cell that can be walked on.
    for (char c : {' ', 'd', 'K', 'l', '0', '.', '\x01'}) {
        // Traced as a number, since a blank or a control character would not be readable: ' '
        // shows as 32.
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_FALSE(play::KindOf(c).has_value());
    }
}

// These lookups take the character shown, not a kind, so they also need an answer outside the
// catalogue: the blank is floor, and the other strangers tried, 'd' and '\x01', block both movers
// without a sound.
TEST(TileCatalogue, SaysWhatEachCellDoesToTheHeroAndTheEnemy) {
    using play::EnemyMeets;
    using play::HeroMeets;
    using play::SoundEffect;
    struct Case {
        char shown;
        HeroMeets hero;
        EnemyMeets enemy;
        std::optional<SoundEffect> heroSound;
        // The sound can differ by who steps: '%' gives PlayerHurt for the hero but EnemyHurt for
        // the enemy. When hero and enemy meet it is PlayerHurt whichever of them moved.
        std::optional<SoundEffect> enemySound;
    };
    const Case cases[] = {
        {' ', HeroMeets::Floor, EnemyMeets::Floor, std::nullopt, std::nullopt},
        {'#', HeroMeets::Blocked, EnemyMeets::Blocked, std::nullopt, std::nullopt},
        {'~', HeroMeets::Breaks, EnemyMeets::Breaks, SoundEffect::Barrier, SoundEffect::Barrier},
        {'D', HeroMeets::Opens, EnemyMeets::Blocked, SoundEffect::Door, std::nullopt},
        {'%', HeroMeets::Hurts, EnemyMeets::Kills, SoundEffect::PlayerHurt, SoundEffect::EnemyHurt},
        {'L', HeroMeets::Exits, EnemyMeets::Blocked, std::nullopt, std::nullopt},
        {'k', HeroMeets::PicksUp, EnemyMeets::Blocked, SoundEffect::Key, std::nullopt},
        {'*', HeroMeets::PicksUp, EnemyMeets::Blocked, SoundEffect::Star, std::nullopt},
        {'$', HeroMeets::PicksUp, EnemyMeets::Blocked, SoundEffect::BonusBlock, std::nullopt},
        {'@', HeroMeets::Blocked, EnemyMeets::Catches, std::nullopt, SoundEffect::PlayerHurt},
        {'&', HeroMeets::Hurts, EnemyMeets::Blocked, SoundEffect::PlayerHurt, std::nullopt},
        {'d', HeroMeets::Blocked, EnemyMeets::Blocked, std::nullopt, std::nullopt},
        {'\x01', HeroMeets::Blocked, EnemyMeets::Blocked, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shown));
        EXPECT_EQ(play::HeroMeetsShown(c.shown), c.hero);
        EXPECT_EQ(play::EnemyMeetsShown(c.shown), c.enemy);
        EXPECT_EQ(play::HeroSoundOf(c.shown), c.heroSound);
        EXPECT_EQ(play::EnemySoundOf(c.shown), c.enemySound);
    }
}

TEST(TileCatalogue, EachPickUpCountsItsOwnPoints) {
    struct Case {
        TileKind kind;
        // Points and tally are separate: a coin is worth 15 but counts as Nothing, while a key
        // adds to Keys as well.
        play::Counts counts;
        float points;
    };
    const Case cases[] = {
        {TileKind::Key, play::Counts::Keys, 15},
        {TileKind::Star, play::Counts::Stars, 10},
        {TileKind::Coin, play::Counts::Nothing, 15},
    };
    play::GameState state;
    // A tile holds no value itself, only a pointer to a GameState member, so the values must be
    // set before any is read through it.
    play::SetUpPointValues(state);
    for (const Case& c : cases) {
        SCOPED_TRACE(play::SymbolOf(c.kind));
        const play::Tile& tile = play::TileOf(c.kind);
        EXPECT_EQ(tile.counts, c.counts);
        // Reading through a null member pointer is undefined, so the test stops here instead of
        // going on to the next line.
        ASSERT_NE(tile.points, nullptr);
        EXPECT_EQ(state.*tile.points, c.points);
    }
}

TEST(TileCatalogue, FillsBothInformationPagesLineByLine) {
    // Every line of the two pages is given to exactly one tile.
    int lines[2][5] = {};
    for (const play::Tile& tile : play::Tiles()) {
        // The four range checks must stop the test, because page and line index the array below.
        ASSERT_GE(tile.info.page, 0);
        ASSERT_LT(tile.info.page, 2);
        ASSERT_GE(tile.info.line, 0);
        ASSERT_LT(tile.info.line, 5);
        ++lines[tile.info.page][tile.info.line];
        EXPECT_FALSE(tile.words.empty());
    }
    for (const auto& page : lines) {
        // A 0 is a line left empty and a 2 is a line claimed by two tiles.
        for (const int count : page) EXPECT_EQ(count, 1);
    }
}

TEST(GameState, StartUpSetsThePointValuesAndConstants) {
    play::GameState state;
    play::SetUpPointValues(state);
    EXPECT_EQ(state.starPoints, 10);
    EXPECT_EQ(state.keyPoints, 15);
    EXPECT_EQ(state.remainingKeyPoints, 10);
    EXPECT_EQ(state.coinPoints, 15);
    EXPECT_EQ(state.enemyPoints, 50);
    EXPECT_EQ(state.levelBonus, 50);
    EXPECT_EQ(state.scoreTableSize, 10);
    // The f suffix is needed: the field's float value is not equal to the double 3.14159.
    EXPECT_EQ(state.pi, 3.14159f);
    EXPECT_EQ(state.mapRows, 22);
}

// Every field expected to be reset first gets a value other than its reset value, lives and
// enemyAlive being 0 for that reason, so a field the reset skips shows up.
TEST(GameState, NewGameResetPreparesAGameAndKeepsEverythingElse) {
    // Given a state as a finished game leaves it
    play::GameState state;
    play::SetUpPointValues(state);
    // Set after the start-up values, which would put it back to 50. With 65, a reset that ran the
    // start-up again would be caught.
    state.levelBonus = 65;
    state.soundOn = 1;
    state.levelIndexFile = "NVLEVELS.LI";
    state.levelCount = 4;
    state.levelNumber = 3;
    state.lives = 0;
    state.score = 1234;
    state.starsCollected = 2;
    state.keysHeld = 1;
    state.playerName = "BOB";
    state.heroRow = 5;
    state.heroColumn = 6;
    state.heroPrevRow = 5;
    state.heroPrevColumn = 7;
    state.enemyRow = 8;
    state.enemyColumn = 9;
    state.enemyPrevRow = 8;
    state.enemyPrevColumn = 10;
    state.enemyDirection = 3;
    state.enemyAlive = 0;
    state.levelName = "Cellar";
    state.heroStartRow = 2;
    state.starsRequired = 4;

    // When a new game is prepared
    play::NewGameReset(state);

    // Then the progress starts again
    EXPECT_EQ(state.levelNumber, 0);
    EXPECT_EQ(state.lives, 3);
    EXPECT_EQ(state.score, 0);
    EXPECT_EQ(state.starsCollected, 0);
    EXPECT_EQ(state.keysHeld, 0);
    EXPECT_EQ(state.playerName, "");
    // The hero goes to 0, not to heroStartRow, which is still 2. Row 0 is outside the grid, so the
    // reset alone does not place the hero on a level.
    EXPECT_EQ(state.heroRow, 0);
    EXPECT_EQ(state.heroColumn, 0);
    EXPECT_EQ(state.enemyRow, 0);
    EXPECT_EQ(state.enemyColumn, 0);
    EXPECT_EQ(state.enemyDirection, 0);
    EXPECT_EQ(state.enemyAlive, 1);
    // And the bonus, the options, the level data and the previous cells stay
    EXPECT_EQ(state.levelBonus, 65);
    EXPECT_EQ(state.soundOn, 1);
    EXPECT_EQ(state.levelCount, 4);
    EXPECT_EQ(state.levelName, "Cellar");
    EXPECT_EQ(state.heroStartRow, 2);
    EXPECT_EQ(state.starsRequired, 4);
    // The previous cells still hold the last game's position: the hero's column is now 0 while its
    // previous column is 7, so the two do not agree straight after a reset.
    EXPECT_EQ(state.heroPrevColumn, 7);
    EXPECT_EQ(state.enemyPrevColumn, 10);
}

}  // namespace
