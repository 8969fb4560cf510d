#pragma once
// Playing a level's route with the enemy in it. The route search leaves the
// enemy out; here the route is played in the game's own turn, with the enemy
// wandering and hunting as it does in a game, and where the enemy would cost
// the hero a life the route is mended: the hero waits a turn (a press into a
// wall or another cell that does not give way, which only lets the enemy
// move), or steps aside onto free floor and comes back, until the enemy is out
// of the way, has lost the hero's trail or has walked into a trap. The search
// tries the mended routes with the fewest extra presses and the most progress
// first. Where that does not shake off a hunting enemy, the hero leads it into
// a trap and then takes the enemy-free route from where it stands; and where
// there is no trap to lead it into, the hero runs from it until it is out of
// hunting range and takes the route again from there. The search is bounded
// in places tried, never by the clock, so that it mends a route the same way
// on any machine under any load; only the whole check's outer guard
// (`giveUpAt`) reads the clock. Every route it gives is
// played once more from the level's start, and it is only called winning when
// that play wins the level with every life kept.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "checker/level_play.h"

namespace checker {

struct RepairLimits {
    std::size_t maxPlaces = 30000;  // places in the play tried, in each of the two ways of mending
    int longestDetour = 12;         // steps aside before coming back
    // The outer guard: past this moment the mending gives up. Never reached
    // in a check that keeps to its time.
    std::chrono::steady_clock::time_point giveUpAt = std::chrono::steady_clock::time_point::max();
};

enum class RepairVerdict {
    Wins,          // the keys win the level, every life kept
    Interferes,    // no such keys were found: the keys are the route, which the enemy spoils
    NotCompleted,  // not even that: the route does not complete the level with the enemy in it
};

struct RepairOutcome {
    RepairVerdict verdict = RepairVerdict::NotCompleted;
    std::string keys;  // the presses to make, in order
    // The presses added to the route, by the route's press they go before
    // (one entry more than the route has presses: the last is never used).
    std::vector<std::string> addedBefore;
    // When the hero leads the enemy into a trap instead: how many of the
    // route's presses are made first, and the presses that replace the rest.
    std::size_t routeKept = 0;
    std::string ending;
    bool ranFromEnemy = false;  // the ending runs from a hunting enemy and takes the route again from there
    int livesLost = 0;          // playing `keys`
    bool outOfLives = false;
    Carried after;           // what the next level starts with, when the level is completed
    std::size_t places = 0;  // places the search tried
    std::string reason;      // why no winning keys were found
};

// Plays `routeKeys` on the level as the game would after the levels before,
// and mends it where the enemy gets in the way.
RepairOutcome PlayRouteWithEnemy(const LevelStart& level, const Carried& carried,
                                 const std::string& routeKeys, const RepairLimits& limits = {});

}  // namespace checker
