/*
 * Gives the editor three views of the level in memory, each drawn from the checker or the game's
 * own play code. QuickVerdict checks the text the level would be saved as and ties findings to map
 * cells. LiveVerdict owns one route search: Restart begins it, Step advances it and refreshes a
 * snapshot, and Text words that snapshot. RouteTrail replays a route's keys to get the cells to
 * draw.
 */
#include "editor/verdict.h"

#include <algorithm>

#include "checker/level_play.h"
#include "checker/level_scan.h"
#include "checker/map_check.h"
#include "checker/report.h"

namespace editor {

Verdict QuickVerdict(const EditLevel& level, int levelNumber) {
    // The checker reads the file the editor would save, so its places are
    // the places of that file: the map rows are its first 22 lines.
    const std::string text = LevelFileText(level);
    // Both passes write to this one report, so the counts and findings are taken only after
    // CheckMap has run.
    checker::FileReport report("level");
    const checker::LevelScan scan = checker::ScanLevelFile(text, report);
    checker::CheckMap(LevelDataOf(level), scan, std::max(levelNumber, 1), report);
    Verdict verdict;
    verdict.errors = report.Errors();
    verdict.warnings = report.Warnings();
    for (const checker::Finding& finding : report.Findings()) {
        VerdictLine line;
        line.warning = finding.severity != checker::Severity::Note;
        line.text = finding.text;
        if (finding.line >= 1 && finding.line <= static_cast<std::uint64_t>(MapRows)) {
            // A row in double quotes begins one column later in the file.
            std::size_t lineStart = 0;
            for (std::uint64_t l = 1; l < finding.line; ++l) lineStart = text.find("\r\n", lineStart) + 2;
            const int shift = text[lineStart] == '"' ? 1 : 0;
            const int column = static_cast<int>(finding.column) - shift;
            // In a quoted row, file column 5 is map column 4. The opening quote itself gives 0, so
            // that finding keeps row 0 and points at no cell.
            if (column >= 1 && column <= MapColumns) line.cell = Cell{static_cast<int>(finding.line), column};
        }
        verdict.lines.push_back(std::move(line));
    }
    // Stable, so the checker's order survives within each group.
    std::stable_partition(verdict.lines.begin(), verdict.lines.end(),
                          [](const VerdictLine& line) { return line.warning; });
    return verdict;
}

void LiveVerdict::Restart(const EditLevel& level, int levelNumber) {
    // Frees the old search before the new one is built, so the two never exist side by side.
    check_.reset();
    check_ = std::make_unique<checker::LevelCheck>(LevelFileText(level), std::max(levelNumber, 1));
    known_ = check_->Known();
}

bool LiveVerdict::Step() {
    if (!Running()) return false;
    check_->Advance(SliceSituations);
    // Running reads this copy, not the check, so without the refresh a finished search would never
    // count as done.
    known_ = check_->Known();
    return true;
}

const std::vector<checker::RouteLeg>& LiveVerdict::Route() const { return check_ ? check_->Route() : none_; }

std::string LiveVerdict::Text(std::size_t width) const {
    const checker::LevelKnown& known = known_;
    const std::string moves = std::to_string(known.moves) + (known.moves == 1 ? " move" : " moves");
    std::string text;
    if (!check_) {
        text = "";
    } else if (!known.done) {
        text = known.moves >= 0 ? "route: " + moves + ", fewest not proven yet" : "checking";
    } else if (known.verdict == checker::Verdict::Solvable) {
        text = "solvable in " + moves;
    } else if (known.verdict == checker::Verdict::RouteFound) {
        text = "route: " + moves + ", fewest unknown";
    } else if (known.verdict == checker::Verdict::NotSolvable) {
        text = "not solvable: " + known.reason;
    } else {
        text = "unknown: " + known.reason;
    }
    // A plain cut with no mark: at width 10, "solvable in 12 moves" becomes "solvable i".
    if (text.size() > width) text.resize(width);
    return text;
}

std::vector<Cell> RouteTrail(const EditLevel& level, int levelNumber,
                             const std::vector<checker::RouteLeg>& route) {
    checker::LevelStart start;
    // Fills only the LevelData part of start, so the number is set separately.
    static_cast<play::LevelData&>(start) = LevelDataOf(level);
    start.number = std::max(levelNumber, 1);
    checker::LevelPlay play(start, checker::StartOfGame());
    play.LeaveOutEnemy();
    const auto at = [&] {
        return Cell{static_cast<int>(play.State().heroRow), static_cast<int>(play.State().heroColumn)};
    };
    std::vector<Cell> trail{at()};
    for (const checker::RouteLeg& leg : route) {
        for (const char key : leg.keys) {
            const bool ended = play.Press(key).has_value();
            // A key that leaves the hero in place adds nothing, but a cell visited again later is
            // listed again.
            if (at() != trail.back()) trail.push_back(at());
            if (ended) {
                // The level ends as the hero steps onto the exit, before it stands there.
                const Cell goal{leg.row, leg.column};
                if (goal != trail.back()) trail.push_back(goal);
                return trail;
            }
        }
    }
    return trail;
}

}  // namespace editor
