#pragma once
// A level whose proof of play takes far longer than any test may wait: an
// open room strewn with 90 stars, every one of them required, among keys,
// doors and barriers, so that every situation of the search is costly and
// there are many of them. Only a time bound ends its search.

#include <cstdint>
#include <string>

#include "checker_test_support.h"

namespace checkertest {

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

}  // namespace checkertest
