#pragma once
// Levels too large for the proof of play to try every way through them.

#include <cstdint>
#include <string>

#include "level_text.h"

namespace checkertest {

// An open room strewn with 90 stars, every one of them required, among keys,
// doors and barriers, so that every situation of the search is costly and
// there are many of them: only a time bound ends its search.
inline LevelText CrowdedLevel() {
    LevelText level = PlainLevel();
    // The same scattering every time: a small generator of its own.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    const std::string scatter = "      ~~kD";
    for (int row = 2; row <= 21; ++row) {
        for (int column = 2; column <= 39; ++column) {
            level.Put(row, column, std::string(1, scatter[next(static_cast<std::uint32_t>(scatter.size()))]));
        }
    }
    int stars = 0;
    while (stars < 90) {
        const int row = 3 + static_cast<int>(next(19));
        const int column = 2 + static_cast<int>(next(38));
        if (level.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] == '*')
            continue;
        level.Put(row, column, "*");
        ++stars;
    }
    level.Put(2, 2, "@");
    level.Put(11, 21, "L");
    level.Put(16, 16, "&");
    level.enemyStart = "16,16";
    level.stars = "90";
    level.name = "Crowded";
    return level;
}

// An open room with 120 stars in rows, every one of them required: the search
// for the fewest moves stops at its bound of situations, within a second or
// two, and the quick search then finds a route.
inline LevelText StarryLevel() {
    LevelText level = PlainLevel();
    for (int row = 2; row <= 21; ++row) level.Put(row, 2, std::string(38, ' '));
    level.Put(2, 2, "@");
    int stars = 0;
    for (int row = 3; row <= 21 && stars < 120; row += 2) {
        for (int column = 4; column <= 38 && stars < 120; column += 2, ++stars) level.Put(row, column, "*");
    }
    level.Put(21, 38, "L");
    level.Put(19, 31, "&");
    level.enemyStart = "19,31";
    level.stars = "120";
    level.name = "Starry";
    return level;
}

// An open room of `stars` stars, every one of them required, one of them
// walled off in the top right corner: the level cannot be won, and the cells
// the hero can reach show it before any search. The enemy is boxed in at the
// bottom right, the exit at the bottom left. Up to 750 stars.
inline LevelText WalledOffLevel(int stars) {
    LevelText level = PlainLevel();
    for (int row = 2; row <= 21; ++row) level.Put(row, 2, std::string(38, ' '));
    level.Put(2, 2, "@");
    level.Put(2, 38, "#*");
    level.Put(3, 39, "#");
    level.Put(20, 39, "#");
    level.Put(21, 38, "#&");
    level.Put(21, 2, "L");
    int placed = 1;
    for (int row = 2; row <= 21 && placed < stars; ++row) {
        for (int column = 2; column <= 39 && placed < stars; ++column) {
            if (level.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] != ' ')
                continue;
            level.Put(row, column, "*");
            ++placed;
        }
    }
    level.enemyStart = "21,39";
    level.stars = std::to_string(stars);
    level.name = "Walled Off";
    return level;
}

}  // namespace checkertest
