#pragma once
// The tile catalogue: the ten kinds of tile, each with everything the game
// knows of it: its symbol and colour, what it does to the hero and to the
// enemy that walk into it, its sound, how the level checker names it, and its
// line on the information page. The screen is the play field, so a kind is
// known only from the character a cell shows; the blank is floor, and any
// character outside the catalogue blocks like a wall.

#include <array>
#include <optional>
#include <string_view>

#include "play/effects.h"
#include "play/game_state.h"

namespace play {

enum class TileKind { Wall, Barrier, Door, Trap, Exit, Key, Star, Coin, Hero, Enemy };
constexpr int TileKindCount = 10;

// What a cell does to the hero who walks into it.
enum class HeroMeets {
    Floor,    // the hero steps onto it
    Blocked,  // the hero stays
    Breaks,   // the cell is blanked; the hero stays
    Opens,    // with a key held the hero steps in and the key is used up; else it blocks
    Hurts,    // a life lost, and back to the start cell
    Exits,    // with enough stars the level is complete; else it blocks
    PicksUp,  // the hero steps onto it and takes it
};

// What a pick-up counts besides its points.
enum class Counts { Nothing, Stars, Keys };

// What a cell does to the enemy that walks into it.
enum class EnemyMeets {
    Floor,    // it steps onto it
    Blocked,  // it stays (or side-steps while hunting)
    Breaks,   // the cell is blanked; it stays
    Kills,    // it dies there, and the hero gains its points
    Catches,  // the hero's glyph: the hero is hurt
};

// A piece of a tile's line on the information page, after the symbol: in the
// tile's colour or in the page's text colour.
struct InfoPiece {
    bool inTileColour = false;
    std::string_view text;
};

struct InfoLine {
    int page = 0;  // 0 or 1
    int line = 0;  // 0 to 4, from the top
    std::array<InfoPiece, 3> pieces{};
};

struct Tile {
    char symbol = ' ';
    float colour = 0;
    HeroMeets hero = HeroMeets::Blocked;
    Counts counts = Counts::Nothing;     // a pick-up only
    float GameState::*points = nullptr;  // a pick-up's points, or nothing
    EnemyMeets enemy = EnemyMeets::Blocked;
    std::optional<SoundEffect> heroSound;   // when the hero walks into it and it gives way (or hurts)
    std::optional<SoundEffect> enemySound;  // when the hunting enemy walks into it and it gives way
    std::string_view words;                 // the tile in the checker's words: "a wall"
    std::string_view lostWords;             // what a start cell on it costs, or nothing: "the star is lost"
    InfoLine info;
};

// In catalogue order: the order in which the map's characters are tested.
using TileCatalogue = std::array<Tile, TileKindCount>;

const TileCatalogue& Tiles();
const Tile& TileOf(TileKind kind);
char SymbolOf(TileKind kind);
float ColourOf(TileKind kind);
// The kind a character shows, or nothing for the blank and characters outside the catalogue.
std::optional<TileKind> KindOf(char symbol);

// What a cell showing `shown` does to the hero and to the enemy.
HeroMeets HeroMeetsShown(char shown);
EnemyMeets EnemyMeetsShown(char shown);
// The sound a cell showing `shown` makes when the hero, or the hunting enemy,
// walks into it and it gives way (or hurts), if it makes one.
std::optional<SoundEffect> HeroSoundOf(char shown);
std::optional<SoundEffect> EnemySoundOf(char shown);

}  // namespace play
