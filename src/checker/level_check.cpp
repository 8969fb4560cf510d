/*
 * Checks one level from bytes in memory by giving the game's reader a set of files that holds just
 * that one. The constructor scans the bytes, has the reader load them into a fresh game state,
 * runs the map check on the scan and the state together, and keeps the findings sorted by place.
 * When the map check yields a field to play on, a stepped search is set up as well, and Advance
 * spends it slice by slice. Known and Route only read what that search has so far, so they can be
 * asked between slices.
 */
#include "checker/level_check.h"

#include <algorithm>

#include "checker/game_reader.h"
#include "checker/level_scan.h"
#include "checker/map_check.h"
#include "console/game_files.h"

namespace checker {

namespace {

// The one file the game is given: the bytes the editor holds.
class HeldFile final : public console::GameFiles {
public:
    HeldFile(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}

    std::string Find(const std::string& name) override { return name; }
    console::FileResult Open(const std::string& path, std::unique_ptr<console::FileInput>& file) override {
        // Only the exact name the object was built with opens. Find hands names back unchanged, so
        // no letter case is matched here.
        if (path != name_) return console::FileResult::NotFound;
        file = std::make_unique<console::TextInput>(bytes_);
        return console::FileResult::Done;
    }
    console::FileResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) override {
        if (path != name_) return console::FileResult::NotFound;
        if (bytes_.size() > maxBytes) return console::FileResult::TooLarge;
        bytes = bytes_;
        return console::FileResult::Done;
    }
    console::FileResult Replace(const std::string&, std::string_view) override {
        return console::FileResult::CannotWrite;
    }
    console::FileResult Write(const std::string&, std::string_view) override {
        return console::FileResult::CannotWrite;
    }
    bool SameFile(const std::string& first, const std::string& second) override { return first == second; }

private:
    std::string name_;
    std::string bytes_;
};

constexpr const char* HeldName = "LEVEL.LEV";

// The map cell whose character stands at `line`, `column` of the file, if any.
void MapCellAt(const LevelScan& scan, CellFinding& cell) {
    for (int row = 1; row <= play::MapRows; ++row) {
        if (!scan.HasRow(row)) break;
        const auto& places = scan.texts[static_cast<std::size_t>(row - 1)].places.charAt;
        // Characters past the last map column belong to no cell, so a finding there keeps row and
        // column 0. The fifth character of the third row's text has index 4 and gives cell 3, 5.
        const std::size_t shown = std::min<std::size_t>(places.size(), play::MapColumns);
        for (std::size_t i = 0; i < shown; ++i) {
            if (places[i].line == cell.finding.line && places[i].column == cell.finding.column) {
                cell.mapRow = row;
                cell.mapColumn = static_cast<int>(i) + 1;
                return;
            }
        }
    }
}

}  // namespace

LevelCheck::LevelCheck(std::string levelBytes, int levelNumber, const SearchLimits& limits) {
    // The reader stores the path at entry number - 1 of its level index, so a number below 1 would
    // fall outside it.
    const int number = std::max(levelNumber, 1);
    FileReport report(HeldName);
    const LevelScan scan = ScanLevelFile(levelBytes, report);
    // This moves the bytes away, so the scan above has to come first.
    HeldFile held(HeldName, std::move(levelBytes));
    GameReader reader(held);
    reader.ReadLevel(HeldName, number);
    const MapCheck map = CheckMap(reader.Game().state.Level(), scan, number, report);
    std::vector<Finding> all = report.Findings();
    // Stable, so findings at the same place stay in the order in which they were reported.
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (Finding& finding : all) {
        CellFinding cell;
        cell.finding = std::move(finding);
        MapCellAt(scan, cell);
        findings_.push_back(std::move(cell));
    }
    if (map.field) search_ = std::make_unique<SteppedRouteSearch>(*map.field, limits);
}

LevelCheck::~LevelCheck() = default;

// Without a search this is true at once, so a caller's loop until done ends on its first call.
bool LevelCheck::Advance(std::size_t situations) { return !search_ || search_->Advance(situations); }

LevelKnown LevelCheck::Known() const {
    LevelKnown known;
    if (!search_) {
        known.done = true;
        known.startsOnMap = false;
        known.verdict = Verdict::NotSolvable;
        known.reason = "the hero does not start on the map";
        known.text = "not played through: " + known.reason;
        return known;
    }
    known.done = search_->Done();
    known.situations = search_->Spent();
    known.moves = search_->MovesKnown();
    if (!known.done) {
        // A route of 0 moves would still count as one; only -1 stands for none.
        known.verdict = known.moves >= 0 ? Verdict::RouteFound : Verdict::Unknown;
        known.text = known.moves >= 0
                         ? "a route of " + Counted(known.moves, "move") + ", the fewest not yet proven"
                         : "searching: no route found yet";
        return known;
    }
    const SearchOutcome& outcome = search_->Outcome();
    known.verdict = outcome.verdict;
    // RouteFound also ends a search, but with a route that may not be the shortest, so only
    // Solvable sets this.
    known.fewestProven = outcome.verdict == Verdict::Solvable;
    known.reason = outcome.reason;
    known.causeRow = outcome.CauseRow();
    known.causeColumn = outcome.CauseColumn();
    switch (outcome.verdict) {
        case Verdict::Solvable:
            known.text = "solvable in " + Counted(outcome.moves, "move");
            break;
        case Verdict::RouteFound:
            known.text = "solvable: a route of " + Counted(outcome.moves, "move") +
                         ", maybe not the shortest, as " + outcome.reason;
            break;
        case Verdict::NotSolvable:
            known.text = "not solvable: " + outcome.reason;
            break;
        case Verdict::Unknown:
            known.text = "solvable or not is unknown: " + outcome.reason;
            break;
    }
    return known;
}

// The empty member gives the returned reference something that lives as long as the check.
const std::vector<RouteLeg>& LevelCheck::Route() const { return search_ ? search_->RouteKnown() : noRoute_; }

}  // namespace checker
