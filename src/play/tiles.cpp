#include "play/tiles.h"

#include <cstddef>

namespace play {

const TileCatalogue& Tiles() {
    // Catalogue order is the order the map's characters are tested in.
    static const TileCatalogue catalogue = {{
        {'#', 8},   // Wall
        {'~', 3},   // Barrier
        {'D', 7},   // Door
        {'%', 10},  // Trap
        {'L', 15},  // Exit
        {'k', 14},  // Key
        {'*', 9},   // Star
        {'$', 2},   // Coin
        {'@', 15},  // Hero
        {'&', 4},   // Enemy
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

}  // namespace play
