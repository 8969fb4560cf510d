#pragma once
// The proof of play: whether the hero can collect the stars a level requires
// and walk into its exit, and the fewest key presses that do it. The enemy is
// left out and traps count as walls. A barrier breaks when the hero walks into
// it (the hero stays, the key press counts), a door takes a key and uses it up,
// stars and keys are picked up by stepping onto them, and the exit ends the
// level when the hero walks into it with enough stars.
//
// The search runs over the hero's cell and the items already used (stars
// collected, keys picked up, doors opened, barriers broken): from each such
// situation it walks the free floor to every next item, in the order of the
// key presses spent, so the first time it reaches the exit it has the fewest.
// It is bounded in situations, never by the clock, so that it gives the same
// answer on any machine under any load, and says so when the bound stops it.
// Only an outer guard of the whole check (`giveUpAt`) reads the clock. A
// situation costs under 64 bytes however many items the map holds: its record
// keeps the hero's cell and the way into it, not the items used.
//
// Before any search, a flood from the hero's start finds the cells the hero
// can ever stand on at most (traps as walls, barriers broken, doors opened
// while no way passes more doors than there are keys in reach). A required
// star or an exit outside them is a verdict at once, naming the cell; the
// flood reaches every cell a real route reaches, so it never calls a level
// lost that can be won.

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "play/game_state.h"

namespace checker {

// What a map cell is to the hero at the start of a level.
enum class Ground : unsigned char {
    Floor,  // blank, a coin, a start cell: entered freely
    Block,  // a wall, any character outside the catalogue, a stray "@"
    Hurt,   // a trap or a stray "&": costs a life, so the hero never steps there
    Star,
    Key,
    Door,
    Barrier,
    Exit,
};

constexpr int FieldCells = play::MapRows * play::MapColumns;

struct PlayField {
    std::array<Ground, FieldCells> ground{};  // row by row from row 1, column 1
    int heroRow = 0;                          // the start cell, on the map
    int heroColumn = 0;
    int starsNeeded = 0;  // whole stars that open the exit

    Ground& At(int row, int column) {
        return ground[static_cast<std::size_t>((row - 1) * play::MapColumns + (column - 1))];
    }
    Ground At(int row, int column) const {
        return ground[static_cast<std::size_t>((row - 1) * play::MapColumns + (column - 1))];
    }
};

enum class LegGoal { Star, Key, Door, Barrier, Exit };

// One stretch of the route: the key presses ("w", "a", "s", "d") that walk to
// an item and use it, ending with the step onto it (a barrier: the press that
// breaks it and the step onto its cell) or the press into the exit.
struct RouteLeg {
    LegGoal goal = LegGoal::Star;
    int row = 0;  // the item's cell
    int column = 0;
    std::string keys;
};

enum class Verdict {
    Solvable,     // the route has the fewest key presses there are
    RouteFound,   // a route, but the search for the fewest stopped at a bound
    NotSolvable,  // every way has been tried
    Unknown,      // a bound stopped the search before any route was found
};

struct SearchLimits {
    std::size_t maxStates = 400000;  // situations kept, in each of the two searches
    // The outer guard: past this moment the search gives up whatever it has
    // found. Never reached in a check that keeps to its time.
    std::chrono::steady_clock::time_point giveUpAt = std::chrono::steady_clock::time_point::max();
    // How the guard is named when it stops a search ("when the check's time ran out ...").
    std::string giveUpText = "when its time ran out";
    // Whether the cells the hero can ever reach are looked at before any
    // search: a required star or the exit out of reach is a verdict at once.
    // Off only to hold that proof against the full search.
    bool reachFirst = true;
};

struct SearchOutcome {
    Verdict verdict = Verdict::Unknown;
    std::vector<RouteLeg> legs;
    int moves = 0;           // key presses of the route
    std::string reason;      // why not solvable, or which bound stopped the search
    std::size_t states = 0;  // situations the searches kept
    // The map cell the reason names first (a star or an exit out of reach),
    // row by row from row 1 as in `PlayField::ground`; -1 when it names none.
    int causeCell = -1;
    int CauseRow() const { return causeCell < 0 ? 0 : causeCell / play::MapColumns + 1; }
    int CauseColumn() const { return causeCell < 0 ? 0 : causeCell % play::MapColumns + 1; }
};

SearchOutcome SearchRoute(const PlayField& field, const SearchLimits& limits = {});

// The same search taken a slice of work at a time, for a caller with one
// thread that must stay free between slices (the level editor, the page). It
// gives the same final outcome as `SearchRoute` with the same limits, and
// can be dropped (destroyed) between any two slices. It first looks for some
// route for a little while (the quick search, a few thousand situations),
// so that a route is known early, then searches for the fewest moves, and
// takes the quick search up again only where that one stops at its bound.
// Both searches are kept meanwhile: up to twice the memory of `SearchRoute`.
class SteppedRouteSearch {
public:
    explicit SteppedRouteSearch(const PlayField& field, const SearchLimits& limits = {});
    ~SteppedRouteSearch();
    SteppedRouteSearch(const SteppedRouteSearch&) = delete;
    SteppedRouteSearch& operator=(const SteppedRouteSearch&) = delete;

    // Searches on through at most `situations` situations; true once the
    // outcome is final. A level that needs no search is final at once.
    bool Advance(std::size_t situations);
    bool Done() const;
    // Situations searched so far, in both searches together.
    std::size_t Spent() const;
    // The fewest key presses of a route known so far, -1 while none is;
    // once `Done`, those of the outcome.
    int MovesKnown() const;
    // The route known so far (see `MovesKnown`), leg by leg.
    const std::vector<RouteLeg>& RouteKnown() const;
    // Once `Done`: the outcome, as `SearchRoute` gives it.
    const SearchOutcome& Outcome() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace checker
