// Undo and redo: every step comes back exactly, as far back as MostSteps, and
// a step keeps its change, not a copy of the level.

#include "editor/history.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using editor::Cell;
using editor::EditLevel;

TEST(History, TenThousandStepsUndoneAndRedoneGiveBackEveryLevelOnTheWay) {
    EditLevel level = editor::WalledTemplate();
    editor::History history;
    // Entry i is the level's text after i steps, with the untouched template at 0, so the list
    // ends with Steps + 1 entries.
    std::vector<std::string> seen{editor::LevelFileText(level)};
    // The fixed seed makes each run paint the same cells, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string tiles = " #~D%Lk*$";
    constexpr int Steps = 10000;
    for (int i = 0; i < Steps; ++i) {
        // The maker edits the level itself as it paints; Keep only stores the finished change,
        // which is why the level's text can be taken right after it.
        editor::StepMaker maker(level);
        const Cell cell{static_cast<int>(random() % 22) + 1, static_cast<int>(random() % 40) + 1};
        // Never the same tile again, so every step changes something.
        char tile = tiles[random() % tiles.size()];
        if (level.At(cell) == tile) tile = tile == '#' ? '*' : '#';
        maker.Paint(cell, tile);
        // Steps 0, 100, 200 and so on change the title along with a cell, so undo has to bring
        // back both.
        if (i % 100 == 0) maker.Level().title = "step " + std::to_string(i);
        history.Keep(maker.Finish());
        seen.push_back(editor::LevelFileText(level));
    }
    EXPECT_EQ(history.UndoSteps(), static_cast<std::size_t>(Steps));
    // A step holds its change: a few dozen bytes, against a level's 900.
    EXPECT_LT(history.MemoryBytes() / Steps, 200u);
    // Undoing step i must land on entry i - 1: the first undo gives entry 9999, the last entry 0.
    for (int i = Steps; i > 0; --i) {
        ASSERT_TRUE(history.Undo(level));
        ASSERT_EQ(editor::LevelFileText(level), seen[static_cast<std::size_t>(i - 1)]) << "undo to step " << i - 1;
    }
    EXPECT_FALSE(history.Undo(level));
    for (int i = 1; i <= Steps; ++i) {
        ASSERT_TRUE(history.Redo(level));
        ASSERT_EQ(editor::LevelFileText(level), seen[static_cast<std::size_t>(i)]);
    }
    EXPECT_FALSE(history.Redo(level));
}

TEST(History, ANewStepForgetsWhatWasUndoneAndEmptyStepsAreNotKept) {
    EditLevel level = editor::WalledTemplate();
    editor::History history;
    editor::StepMaker maker(level);
    maker.Paint({5, 5}, '*');
    history.Keep(maker.Finish());
    ASSERT_TRUE(history.Undo(level));
    EXPECT_EQ(history.RedoSteps(), 1u);
    editor::StepMaker again(level);
    again.Paint({6, 6}, '#');
    history.Keep(again.Finish());
    EXPECT_EQ(history.RedoSteps(), 0u);
    editor::StepMaker nothing(level);
    // This cell is already '#' from the step before, so the paint changes nothing and the count
    // below stays at 1.
    nothing.Paint({6, 6}, '#');
    history.Keep(nothing.Finish());
    EXPECT_EQ(history.UndoSteps(), 1u);
}

TEST(History, StepsOfManyCellsAreKeptOnlyUpToTheirBound) {
    EditLevel level = editor::WalledTemplate();
    editor::History history;
    // Each step fills the whole map: 880 cells.
    const std::size_t steps = editor::MostCellEdits / 880 + 10;
    for (std::size_t i = 0; i < steps; ++i) {
        editor::StepMaker maker(level);
        // Swapping the tile from step to step makes each fill after the first change all 880
        // cells; repeating one would leave empty steps, which are not kept.
        for (int row = 1; row <= 22; ++row)
            for (int column = 1; column <= 40; ++column) maker.Paint({row, column}, i % 2 ? '#' : '*');
        history.Keep(maker.Finish());
    }
    // Only whole steps count, hence the rounded-down division: the ten extra steps have pushed out
    // the ten oldest.
    EXPECT_EQ(history.UndoSteps(), editor::MostCellEdits / 880);
    EXPECT_LT(history.MemoryBytes(), 2 * editor::MostCellEdits * sizeof(editor::CellEdit));
}

TEST(History, TheOldestStepsGoBeyondMostSteps) {
    EditLevel level = editor::WalledTemplate();
    editor::History history;
    for (std::size_t i = 0; i < editor::MostSteps + 5; ++i) {
        editor::StepMaker maker(level);
        // One cell a step, so the limit on steps is reached here, not the one on cells.
        maker.Paint({2, 3}, i % 2 ? '#' : '*');
        history.Keep(maker.Finish());
    }
    EXPECT_EQ(history.UndoSteps(), editor::MostSteps);
}

}  // namespace
