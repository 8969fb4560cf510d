/*
 * Carries an EditLevel back and forth through recorded changes. A StepMaker alters the level while
 * it records, its Finish hands the step over, and Keep stores that step without touching the
 * level. Undo and Redo move steps between two stacks and share Apply, which writes stored values
 * without checking what the level holds, so steps must be applied in stack order to the level they
 * were made on.
 */
#include "editor/history.h"

#include <algorithm>
#include <utility>

namespace editor {

namespace {

void Apply(EditLevel& level, const Step& step, bool forward) {
    if (forward) {
        for (const CellEdit& edit : step.cells) level.At(edit.cell) = edit.after;
    } else {
        // Last edit first, because a step may hold one cell twice: painted ' ' to '#' and then '#'
        // to '*', only this order ends at ' '.
        for (auto edit = step.cells.rbegin(); edit != step.cells.rend(); ++edit)
            level.At(edit->cell) = edit->before;
    }
    const std::optional<LevelFields>& fields = forward ? step.fieldsAfter : step.fieldsBefore;
    if (fields) SetFields(level, *fields);
}

}  // namespace

LevelFields FieldsOf(const EditLevel& level) {
    return LevelFields{level.title, level.hero, level.enemy, level.starsAsked};
}

void SetFields(EditLevel& level, const LevelFields& fields) {
    level.title = fields.title;
    level.hero = fields.hero;
    level.enemy = fields.enemy;
    level.starsAsked = fields.starsAsked;
}

void StepMaker::Paint(Cell cell, char tile) {
    char& at = level_.At(cell);
    if (at == tile) return;
    step_.cells.push_back(CellEdit{cell, at, tile});
    at = tile;
}

Step StepMaker::Finish() {
    const LevelFields after = FieldsOf(level_);
    if (after != before_) {
        // Both are set or neither: MemoryBytes reads fieldsAfter after testing only fieldsBefore.
        step_.fieldsBefore = before_;
        step_.fieldsAfter = after;
    }
    step_.cells.shrink_to_fit();
    Step made = std::move(step_);
    step_ = Step{};
    // The next step is measured from here, so one maker can make several in turn.
    before_ = after;
    return made;
}

void History::Keep(Step step) {
    if (step.Empty()) return;
    for (const Step& gone : undone_) cellEdits_ -= gone.cells.size();
    undone_.clear();
    cellEdits_ += step.cells.size();
    done_.push_back(std::move(step));
    // The newest step stays even when it alone exceeds MostCellEdits, so the last change can still
    // be undone.
    while (done_.size() > 1 && (done_.size() > MostSteps || cellEdits_ > MostCellEdits)) {
        cellEdits_ -= done_.front().cells.size();
        done_.pop_front();
    }
}

bool History::Undo(EditLevel& level) {
    if (done_.empty()) return false;
    Apply(level, done_.back(), false);
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    return true;
}

bool History::Redo(EditLevel& level) {
    if (undone_.empty()) return false;
    Apply(level, undone_.back(), true);
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return true;
}

std::size_t History::MemoryBytes() const {
    std::size_t bytes = 0;
    auto count = [&](const Step& step) {
        bytes += sizeof(Step) + step.cells.capacity() * sizeof(CellEdit);
        if (step.fieldsBefore) bytes += 2 * (step.fieldsBefore->title.capacity() + step.fieldsAfter->title.capacity());
    };
    for (const Step& step : done_) count(step);
    for (const Step& step : undone_) count(step);
    return bytes;
}

}  // namespace editor
