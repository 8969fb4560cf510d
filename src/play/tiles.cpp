#include "play/tiles.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "play/game_state.h"

namespace play {

namespace {

// Catalogue order is the order the map's characters are tested in.
// Deliberate (quirks: the game's own spellings): the walls are "indesctuctible".
constexpr TileCatalogue Catalogue = {{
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

// For each character, the kind it shows as one more than its place in the
// catalogue (the first tile with that symbol), or 0 for none.
constexpr std::array<std::uint8_t, 256> MakeKindTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = Catalogue.size(); i-- > 0;) {
        table[static_cast<unsigned char>(Catalogue[i].symbol)] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> KindTable = MakeKindTable();

// The tile a character shows, or nothing.
const Tile* TileShown(char symbol) {
    const std::uint8_t kind = KindTable[static_cast<unsigned char>(symbol)];
    return kind == 0 ? nullptr : &Catalogue[kind - 1u];
}

}  // namespace

const TileCatalogue& Tiles() { return Catalogue; }

const Tile& TileOf(TileKind kind) { return Catalogue[static_cast<std::size_t>(kind)]; }

char SymbolOf(TileKind kind) { return TileOf(kind).symbol; }

float ColourOf(TileKind kind) { return TileOf(kind).colour; }

std::optional<TileKind> KindOf(char symbol) {
    const std::uint8_t kind = KindTable[static_cast<unsigned char>(symbol)];
    if (kind == 0) return std::nullopt;
    return static_cast<TileKind>(kind - 1);
}

// Deliberate (quirks: strangers block): a character outside the catalogue
// blocks the hero and the enemy like a wall; case tells "d" from a door.
HeroMeets HeroMeetsShown(char shown) {
    if (shown == ' ') return HeroMeets::Floor;
    const Tile* tile = TileShown(shown);
    return tile != nullptr ? tile->hero : HeroMeets::Blocked;
}

EnemyMeets EnemyMeetsShown(char shown) {
    if (shown == ' ') return EnemyMeets::Floor;
    const Tile* tile = TileShown(shown);
    return tile != nullptr ? tile->enemy : EnemyMeets::Blocked;
}

std::optional<SoundEffect> HeroSoundOf(char shown) {
    const Tile* tile = TileShown(shown);
    return tile != nullptr ? tile->heroSound : std::nullopt;
}

std::optional<SoundEffect> EnemySoundOf(char shown) {
    const Tile* tile = TileShown(shown);
    return tile != nullptr ? tile->enemySound : std::nullopt;
}

}  // namespace play
