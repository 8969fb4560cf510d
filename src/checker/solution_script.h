#pragma once
// The headless script that plays the routes found: it starts the game on the
// level set, waits for the title, presses S and then types each level's moves
// in order, with waits long enough for everything the game does between the
// levels. The waits are the game's own timings, measured in headless runs;
// they are named here so that a maker can see where to lengthen one.

#include <string>
#include <vector>

#include "checker/route_search.h"

namespace checker {

// From the start of the run until the menu takes keys: the title animation
// (about 3 s without the logo), with room to spare.
constexpr double TitleWaitSeconds = 12;
// From S until the first level takes moves: the full-screen wipe (7.4 s) and
// the level-start sound (0.4 s).
constexpr double FirstLevelWaitSeconds = 9;
// From the move into an exit until the next level takes moves: the reward
// pause (2 s), the wipe of the map (7.4 s) and the level-start sound (0.4 s).
// Keys typed earlier are used up by the pause and the wipe.
constexpr double NextLevelWaitSeconds = 11;
// Added before every tenth level for the extra life's animation and hold (4.6 s).
constexpr double LifeBonusWaitSeconds = 5;
// Between two moves: the sound of a pick-up lasts about 0.1 s, and the
// keyboard holds only 15 keys.
constexpr double MoveWaitSeconds = 0.1;
// From the last move until the best scores take a name: the reward pause (2 s).
constexpr double NameWaitSeconds = 4;
// After the name, to watch the victory.
constexpr double EndWaitSeconds = 15;

struct ScriptLevel {
    int number = 0;        // the level's place in the index
    std::string fileName;  // as the index names it
    std::string levelName;
    bool played = false;  // a route was found
    std::string why;      // when not: why not
    std::vector<RouteLeg> legs;
    // Presses added to the route to keep clear of the enemy, by the route's
    // press they go before; empty when none are.
    std::vector<std::string> addedBefore;
    // Where the hero leads the enemy into a trap, or runs from it, instead:
    // the route's presses made first, and the presses that take the place of
    // the rest.
    std::size_t routeKept = 0;
    std::string ending;
    bool endingReplaces = false;
    bool endingRunsFromEnemy = false;  // the ending runs from the enemy rather than leading it into a trap
    int moves = 0;  // presses of the script, the added ones included
    int starsNeeded = 0;
    int enemyRow = 0;  // where the enemy starts, 0 when off the map
    int enemyColumn = 0;
};

struct ScriptPlan {
    std::string checkedPath;  // the file given to --check
    bool fromIndex = false;   // an index, or a single level file
    int levelCount = 0;       // levels in the index
    std::vector<ScriptLevel> levels;
};

// The script's text; `scriptPath` is named in its first line's command.
std::string SolutionScriptText(const ScriptPlan& plan, const std::string& scriptPath);

}  // namespace checker
