#pragma once
// The editor's undo and redo: every change to a level is one step, kept as
// what it changed (the cells painted, each with what it held before and
// after, and the fields besides the map when they changed), never as a copy
// of the level. MostSteps steps go back (fewer only when they change more than
// MostCellEdits cells together); the oldest go first. Pure
// data: knows the level and nothing of the screen or the files.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/level_text.h"

namespace editor {

constexpr std::size_t MostSteps = 100000;
// And at most this many cells changed in all the steps kept (12 MiB of them):
// the oldest steps go first beyond either.
constexpr std::size_t MostCellEdits = std::size_t{1} << 20;

struct CellEdit {
    Cell cell;
    char before = ' ';
    char after = ' ';
};

// The fields of a level besides its map.
struct LevelFields {
    std::string title;
    Cell hero;
    Cell enemy;
    std::optional<int> starsAsked;
    friend bool operator==(const LevelFields&, const LevelFields&) = default;
};
LevelFields FieldsOf(const EditLevel& level);
void SetFields(EditLevel& level, const LevelFields& fields);

// One change: cells, fields, or both.
struct Step {
    std::vector<CellEdit> cells;
    std::optional<LevelFields> fieldsBefore;
    std::optional<LevelFields> fieldsAfter;
    bool Empty() const { return cells.empty() && !fieldsAfter; }
};

// A change being made: cells and fields set on the level at once, and
// remembered for the step.
class StepMaker {
public:
    explicit StepMaker(EditLevel& level) : level_(level), before_(FieldsOf(level)) {}
    void Paint(Cell cell, char tile);
    EditLevel& Level() { return level_; }
    // The step made (empty when nothing changed).
    Step Finish();

private:
    EditLevel& level_;
    LevelFields before_;
    Step step_;
};

class History {
public:
    // Keeps a step already made on the level; forgets what was undone.
    void Keep(Step step);
    // Undoes or redoes one step on `level`; false when there is none.
    bool Undo(EditLevel& level);
    bool Redo(EditLevel& level);
    std::size_t UndoSteps() const { return done_.size(); }
    std::size_t RedoSteps() const { return undone_.size(); }
    // What the steps hold, in bytes.
    std::size_t MemoryBytes() const;

private:
    std::deque<Step> done_;
    std::vector<Step> undone_;
    std::size_t cellEdits_ = 0;  // in done_ and undone_
};

}  // namespace editor
