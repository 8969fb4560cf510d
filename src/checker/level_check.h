#pragma once
// One level checked from the bytes a level maker's editor holds, with no file
// on the disk: the level editor calls it after every change, and the page,
// which has one thread, calls it a slice of work at a time. It reads the
// bytes with the game's own reader, as the game reads a level file, makes the
// findings of the file's form and its map at once (each with the map cell it
// stands at, where it stands in the map), and then searches the route a
// slice at a time, each slice bounded in situations, never by the clock, so
// the same bytes always get the same answer. Between slices the caller may
// ask what is known so far, and may drop the check (destroy it) whenever a
// newer edit makes it stale. It plays no route with the enemy in: that is
// the whole check's work (level_checker.h).
//
//     checker::LevelCheck check(bytes);
//     for (const checker::CellFinding& f : check.Findings()) Mark(f.mapRow, f.mapColumn, f.finding.text);
//     while (!check.Advance(2000)) {           // about a millisecond a slice on a bundled level
//         Show(check.Known().text);            // "a route of 81 moves, the fewest not yet proven"
//         if (NewerEditArrived()) return;      // the check is dropped with its scope
//     }
//     Show(check.Known().text);                // "solvable in 76 moves"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "checker/report.h"
#include "checker/route_search.h"

namespace checker {

// A finding of the level's form or map, and the map cell it stands at.
struct CellFinding {
    Finding finding;  // its line and column in the bytes, severity and text
    int mapRow = 0;   // the map cell (1-22, 1-40) of the character it stands at; 0 when none
    int mapColumn = 0;
};

// What is known of the level so far.
struct LevelKnown {
    bool done = false;                   // the verdict is final
    bool startsOnMap = true;             // false: the hero does not start on the map, and nothing is searched
    Verdict verdict = Verdict::Unknown;  // final once `done`; before, RouteFound once a route is known
    int moves = -1;                      // key presses of the best route known, -1 while none is
    bool fewestProven = false;           // `moves` are the fewest there are
    std::size_t situations = 0;          // searched so far
    int causeRow = 0;                    // the map cell a "not solvable" reason names first; 0 when none
    int causeColumn = 0;
    std::string reason;  // why not solvable, or which bound stopped the search
    // All of it in a few words: "searching: no route found yet", "a route of
    // 81 moves, the fewest not yet proven", "solvable in 76 moves", "not
    // solvable: ...", "solvable or not is unknown: ...".
    std::string text;
};

class LevelCheck {
public:
    // Reads `levelBytes` (a whole level file) as the game reads level
    // `levelNumber` of a game started afresh, and makes its findings.
    explicit LevelCheck(std::string levelBytes, int levelNumber = 1, const SearchLimits& limits = {});
    ~LevelCheck();
    LevelCheck(const LevelCheck&) = delete;
    LevelCheck& operator=(const LevelCheck&) = delete;

    // The findings of the file's form and its map, in the order of their places.
    const std::vector<CellFinding>& Findings() const { return findings_; }
    // Searches on through at most `situations` situations; true once the
    // verdict is final.
    bool Advance(std::size_t situations);
    LevelKnown Known() const;
    // The route known so far, leg by leg: once done, the fewest presses
    // (`Verdict::Solvable`) or a route that may not be the shortest.
    const std::vector<RouteLeg>& Route() const;

private:
    std::vector<CellFinding> findings_;
    std::unique_ptr<SteppedRouteSearch> search_;  // none when the hero does not start on the map
    std::vector<RouteLeg> noRoute_;
};

}  // namespace checker
