#pragma once
// The map of a level as the game will draw it, checked for what makes a level
// misbehave: an edge not closed by walls, start cells off the map or on a
// tile, stray hero and enemy glyphs, characters that are no tiles, no exit,
// too few stars. It also turns the map into the play field of the route search.

#include <optional>
#include <string>

#include "checker/level_scan.h"
#include "checker/report.h"
#include "checker/route_search.h"
#include "play/game_state.h"

namespace checker {

// The values the game takes from a level file (or keeps from the level before).
using LevelValues = play::LevelData;

struct MapCheck {
    // The play field, or nothing when the hero does not start on the map.
    std::optional<PlayField> field;
};

// `levelNumber` is the level's place in its index (1 for a lone level file),
// for the title line the game shows.
MapCheck CheckMap(const LevelValues& values, const LevelScan& scan, int levelNumber, FileReport& report);

// What the route search makes of a cell showing `shown`.
Ground GroundOf(unsigned char shown);

// The character a cell shows when the map holds `code` there: the first
// character with the same picture, so code 255, drawn blank, shows a blank.
unsigned char ShownAs(unsigned char code);

}  // namespace checker
