// The live verdict a slice at a time: a restart drops the check in hand and
// answers for the level as it stands now, and the route's trail follows the
// hero through the game's own turns.

#include <gtest/gtest.h>

#include "editor/level_text.h"
#include "editor/verdict.h"

namespace {

using editor::Cell;
using editor::EditLevel;

// A walled level: the hero at 2,2, a star at 2,6, the exit at 2,8.
EditLevel SmallLevel() {
    EditLevel level = editor::WalledTemplate();
    level.At(Cell{2, 6}) = '*';
    level.At(Cell{2, 8}) = 'L';
    return level;
}

int StepsToTheEnd(editor::LiveVerdict& live) {
    int steps = 0;
    while (live.Step()) ++steps;
    return steps;
}

TEST(LiveVerdict, ARestartDropsTheCheckInHandAndAnswersForTheLevelAsItStands) {
    EditLevel level = SmallLevel();
    editor::LiveVerdict live;
    EXPECT_EQ(live.Text(40), "");
    live.Restart(level, 1);
    StepsToTheEnd(live);
    EXPECT_EQ(live.Text(40), "solvable in 6 moves");
    // The exit moved one step on, checked anew
    level.At(Cell{2, 8}) = ' ';
    level.At(Cell{2, 9}) = 'L';
    live.Restart(level, 1);
    EXPECT_FALSE(live.Known().done && live.Known().moves == 6);
    StepsToTheEnd(live);
    EXPECT_EQ(live.Text(40), "solvable in 7 moves");
    EXPECT_FALSE(live.Running());
    // The route's trail: the start, then every cell the hero stands on
    const std::vector<Cell> trail = editor::RouteTrail(level, 1, live.Route());
    ASSERT_EQ(trail.size(), 8u);
    EXPECT_EQ(trail.front(), (Cell{2, 2}));
    EXPECT_EQ(trail.back(), (Cell{2, 9}));
    // The row is cut at its width
    EXPECT_EQ(live.Text(8), "solvable");
}

}  // namespace
