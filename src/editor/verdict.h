#pragma once
// What the editor says of the level in memory on its verdict row: the level
// checker's findings on the map and the fields (its quick check: edges not
// closed, start cells off the map or on a tile, stray glyphs, no exit, too few
// stars), and the live verdict of the checker's route search, stepped along
// with the editor's waiting loop a slice at a time (LiveVerdict). The editor
// restarts it after every change, which drops the check before; it never
// waits for it.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "checker/level_check.h"
#include "editor/level_text.h"

namespace editor {

struct VerdictLine {
    bool warning = false;  // a warning or an error; otherwise a note
    Cell cell{0, 0};       // the map cell it is about; row 0: none
    std::string text;
};

struct Verdict {
    int errors = 0;
    int warnings = 0;
    std::vector<VerdictLine> lines;  // warnings and errors first
};

// `levelNumber`: the level's place in its index, for the title line the game shows.
Verdict QuickVerdict(const EditLevel& level, int levelNumber);

// The route search on one state of the level, a slice of work at a time.
class LiveVerdict {
public:
    // Situations searched in one slice: a few milliseconds at most on a bundled
    // level, some 13 on an open room of 30 stars.
    static constexpr std::size_t SliceSituations = 500;

    // Drops the check in hand, if any, and begins one of `level` as it stands.
    void Restart(const EditLevel& level, int levelNumber);
    // Searches one slice on; false when there was nothing left to search.
    bool Step();
    bool Running() const { return check_ && !known_.done; }
    // What is known so far; `done` is false before the first Restart.
    const checker::LevelKnown& Known() const { return known_; }
    // The route known so far, leg by leg (empty before any).
    const std::vector<checker::RouteLeg>& Route() const;
    // The row's text, at most `width` characters: "checking", "route: N
    // moves, fewest not proven yet", "solvable in N moves", "not solvable: ...".
    std::string Text(std::size_t width) const;

private:
    std::unique_ptr<checker::LevelCheck> check_;
    checker::LevelKnown known_;
    std::vector<checker::RouteLeg> none_;
};

// The cells the hero stands on along `route`, in order, its start cell
// first: the route's keys played in the game's own turn, with the enemy left
// out as the route search leaves it out. The trail the editor draws.
std::vector<Cell> RouteTrail(const EditLevel& level, int levelNumber,
                             const std::vector<checker::RouteLeg>& route);

}  // namespace editor
