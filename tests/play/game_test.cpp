// A game is a value: a copy is the whole game, console included, and plays on
// exactly as the game it was copied from, on the host it is attached to.

#include "play/game.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "play/turn.h"
#include "play_test_support.h"

namespace {

static_assert(std::is_copy_constructible_v<play::Game> && std::is_copy_assignable_v<play::Game>);
static_assert(std::is_nothrow_move_constructible_v<play::Game> && std::is_move_assignable_v<play::Game>);

// A walled level with the hero, a wandering enemy, a star, a key and a door,
// started as the turn loop finds it.
class GameCopy : public playtest::PlayTest {
protected:
    GameCopy() {
        PrintMap(playtest::WalledMap());
        PrintAt(10, 12, "*k D", 15);
        game.state.heroStartRow = 10;
        game.state.heroStartColumn = 10;
        game.state.heroRow = game.state.heroPrevRow = 10;
        game.state.heroColumn = game.state.heroPrevColumn = 10;
        PrintAt(10, 10, "@", 15);
        game.state.enemyRow = game.state.enemyPrevRow = 4;
        game.state.enemyColumn = game.state.enemyPrevColumn = 30;
        game.state.enemyAlive = 1;
        PrintAt(4, 30, "&", 4);
        game.state.starsRequired = 1;
        console.SeedRandom(0.25);
    }

    static std::string Grid(const play::Game& game) {
        std::string cells;
        for (int row = 1; row <= console::ScreenRows; ++row)
            for (int column = 1; column <= console::PictureColumns; ++column)
                cells += static_cast<char>(game.console.CellChar(row, column));
        return cells;
    }
    static void ExpectSame(const play::Game& played, const play::Game& copy) {
        EXPECT_EQ(Grid(played), Grid(copy));
        EXPECT_TRUE(played.state.Progress() == copy.state.Progress());
        EXPECT_EQ(played.state.score, copy.state.score);
        EXPECT_EQ(played.state.lives, copy.state.lives);
        EXPECT_EQ(played.console.RandomState(), copy.console.RandomState());
        EXPECT_EQ(played.console.Picture(), copy.console.Picture());
    }
};

TEST_F(GameCopy, PlaysOnAsTheGameDoesOnTheHostItIsAttachedTo) {
    // Given a copy of a game in play, attached to a host of its own at the same moment
    const auto first = play::TurnPass(game, "");
    ASSERT_FALSE(first.has_value());
    playtest::WatchingHost other = host;
    play::Game copy = game;
    copy.console.AttachHost(other);
    host.tones.clear();
    other.tones.clear();
    // When both are played with the same keys
    for (const char* key : {"d", "d", "d", "d", "d", "s", "w"}) {
        SCOPED_TRACE(key);
        const auto played = play::TurnPass(game, key);
        const auto copied = play::TurnPass(copy, key);
        // Then they end each turn alike, and each sounds on its own host alone
        EXPECT_EQ(played, copied);
        ExpectSame(game, copy);
    }
    EXPECT_EQ(game.state.keysHeld, 0);  // the key opened the door
    EXPECT_FALSE(host.tones.empty());
    EXPECT_EQ(host.tones.size(), other.tones.size());
    EXPECT_EQ(host.nowNs, other.nowNs);
}

TEST_F(GameCopy, AKeptCopyTakesThePlayBackToWhereItWasKept) {
    // Given a game kept before two steps
    play::TurnPass(game, "");
    const play::Game kept = game;
    const std::string keptGrid = Grid(kept);
    play::TurnPass(game, "d");
    play::TurnPass(game, "d");
    ASSERT_NE(Grid(game), keptGrid);
    // When the kept game is put back (by a copy, then by a move)
    play::Game back = kept;
    play::Game moved = std::move(back);
    game = moved;
    // Then the play stands where it was kept, and goes on as it went on from there
    EXPECT_EQ(Grid(game), keptGrid);
    ExpectSame(game, kept);
    play::Game again = kept;
    play::TurnPass(again, "d");
    play::TurnPass(game, "d");
    ExpectSame(game, again);
}

}  // namespace
