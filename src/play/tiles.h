#pragma once
// The tile catalogue: the ten kinds of tile, each a symbol and a colour. The
// screen is the play field, so a kind is known only from the character a cell
// shows; any character outside the catalogue (other than the blank) blocks like
// a wall.

#include <array>
#include <optional>

namespace play {

enum class TileKind { Wall, Barrier, Door, Trap, Exit, Key, Star, Coin, Hero, Enemy };
constexpr int TileKindCount = 10;

struct Tile {
    char symbol = ' ';
    float colour = 0;
};

// In catalogue order: the order in which the map's characters are tested.
using TileCatalogue = std::array<Tile, TileKindCount>;

const TileCatalogue& Tiles();
const Tile& TileOf(TileKind kind);
char SymbolOf(TileKind kind);
float ColourOf(TileKind kind);
// The kind a character shows, or nothing for the blank and characters outside the catalogue.
std::optional<TileKind> KindOf(char symbol);

}  // namespace play
