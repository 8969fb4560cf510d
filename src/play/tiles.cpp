#include "play/tiles.h"

#include <cstddef>

#include "play/game_state.h"

namespace play {

const TileCatalogue& Tiles() {
    // Catalogue order is the order the map's characters are tested in.
    // Deliberate (quirks: the game's own spellings): the walls are "indesctuctible".
    static const TileCatalogue catalogue = {{
        {'#',
         8,
         HeroMeets::Blocked,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Blocked,
         std::nullopt,
         std::nullopt,
         "a wall",
         "",
         {0, 0, {{{true, " WALLS"}, {false, " are indesctuctible obstacles"}}}}},
        {'~',
         3,
         HeroMeets::Breaks,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Breaks,
         SoundEffect::Barrier,
         SoundEffect::Barrier,
         "a barrier",
         "",
         {0, 2, {{{false, " walk into a "}, {true, "BARRIER"}, {false, " to break it"}}}}},
        {'D',
         7,
         HeroMeets::Opens,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Blocked,
         SoundEffect::Door,
         std::nullopt,
         "a door",
         "",
         {0, 1, {{{true, " DOORS"}, {false, " can be unlocked with a key"}}}}},
        {'%',
         10,
         HeroMeets::Hurts,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Kills,
         SoundEffect::PlayerHurt,
         SoundEffect::EnemyHurt,
         "a trap",
         "",
         {0, 4, {{{false, " don't cross "}, {true, "TRAPS"}, {false, " to avoid death"}}}}},
        {'L',
         15,
         HeroMeets::Exits,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Blocked,
         std::nullopt,
         std::nullopt,
         "the exit",
         "this exit is gone",
         {1, 4, {{{true, " EXIT"}, {false, " to the next level"}}}}},
        {'k',
         14,
         HeroMeets::PicksUp,
         Counts::Keys,
         &GameState::keyPoints,
         EnemyMeets::Blocked,
         SoundEffect::Key,
         std::nullopt,
         "a key",
         "the key is lost",
         {0, 3, {{{true, " KEYS"}, {false, " are required to unlock doors"}}}}},
        {'*',
         9,
         HeroMeets::PicksUp,
         Counts::Stars,
         &GameState::starPoints,
         EnemyMeets::Blocked,
         SoundEffect::Star,
         std::nullopt,
         "a star",
         "the star is lost",
         {1, 0, {{{true, " STARS"}, {false, " unlock the level exit"}}}}},
        {'$',
         2,
         HeroMeets::PicksUp,
         Counts::Nothing,
         &GameState::coinPoints,
         EnemyMeets::Blocked,
         SoundEffect::BonusBlock,
         std::nullopt,
         "a coin",
         "the coin is lost",
         {1, 1, {{{true, " COINS"}, {false, " give you extra points"}}}}},
        // The hero's own glyph blocks the hero; to the enemy it is the hero.
        {'@',
         15,
         HeroMeets::Blocked,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Catches,
         std::nullopt,
         SoundEffect::PlayerHurt,
         "a hero",
         "",
         {1, 2, {{{false, " our glorious "}, {true, "HERO"}}}}},
        {'&',
         4,
         HeroMeets::Hurts,
         Counts::Nothing,
         nullptr,
         EnemyMeets::Blocked,
         SoundEffect::PlayerHurt,
         std::nullopt,
         "an enemy",
         "",
         {1, 3, {{{true, " ENEMIES"}, {false, " are hunting for you"}}}}},
    }};
    return catalogue;
}

const Tile& TileOf(TileKind kind) { return Tiles()[static_cast<std::size_t>(kind)]; }

char SymbolOf(TileKind kind) { return TileOf(kind).symbol; }

float ColourOf(TileKind kind) { return TileOf(kind).colour; }

std::optional<TileKind> KindOf(char symbol) {
    const TileCatalogue& catalogue = Tiles();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (catalogue[i].symbol == symbol) return static_cast<TileKind>(i);
    }
    return std::nullopt;
}

// Deliberate (quirks: strangers block): a character outside the catalogue
// blocks the hero and the enemy like a wall; case tells "d" from a door.
HeroMeets HeroMeetsShown(char shown) {
    if (shown == ' ') return HeroMeets::Floor;
    const auto kind = KindOf(shown);
    return kind ? TileOf(*kind).hero : HeroMeets::Blocked;
}

EnemyMeets EnemyMeetsShown(char shown) {
    if (shown == ' ') return EnemyMeets::Floor;
    const auto kind = KindOf(shown);
    return kind ? TileOf(*kind).enemy : EnemyMeets::Blocked;
}

std::optional<SoundEffect> HeroSoundOf(char shown) {
    const auto kind = KindOf(shown);
    return kind ? TileOf(*kind).heroSound : std::nullopt;
}

std::optional<SoundEffect> EnemySoundOf(char shown) {
    const auto kind = KindOf(shown);
    return kind ? TileOf(*kind).enemySound : std::nullopt;
}

}  // namespace play
