#include "checker/route_repair.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <queue>
#include <utility>

#include "checker/map_check.h"
#include "checker/route_search.h"
#include "play/enemy.h"
#include "play/tiles.h"

namespace checker {

namespace {

using Clock = std::chrono::steady_clock;

// A place's order in the search: fewest presses counted with the presses
// still to go, these weighing double, so that the search keeps pressing on
// along the route and falls back to earlier places only when it must.
constexpr int StillToGoWeight = 2;

constexpr char Directions[] = {'w', 'a', 's', 'd'};

// Whether the outer guard has been passed.
bool GivenUp(Clock::time_point giveUpAt) {
    return giveUpAt != Clock::time_point::max() && Clock::now() > giveUpAt;
}

// The route search's limits under the same outer guard.
SearchLimits SearchLimitsUntil(Clock::time_point giveUpAt) {
    SearchLimits limits;
    limits.giveUpAt = giveUpAt;
    return limits;
}

struct Step {
    int rows = 0;
    int columns = 0;
};

Step StepOf(char key) {
    switch (key) {
        case 'w':
            return {-1, 0};
        case 's':
            return {1, 0};
        case 'a':
            return {0, -1};
        case 'd':
            return {0, 1};
        default:
            return {};
    }
}

char ReverseOf(char key) {
    switch (key) {
        case 'w':
            return 's';
        case 's':
            return 'w';
        case 'a':
            return 'd';
        case 'd':
            return 'a';
        default:
            return key;
    }
}

struct Cell {
    int row = 0;
    int column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

Cell HeroCell(const play::GameState& state) {
    return {static_cast<int>(state.heroRow), static_cast<int>(state.heroColumn)};
}

Cell HeroCell(const PlayPoint& point) {
    return {static_cast<int>(point.progress.heroRow), static_cast<int>(point.progress.heroColumn)};
}

char PointShows(const PlayPoint& point, Cell cell) {
    if (cell.row < 1 || cell.row > console::ScreenRows || cell.column < 1 ||
        cell.column > console::PictureColumns) {
        return play::SymbolOf(play::TileKind::Wall);
    }
    return static_cast<char>(
        point.cells[static_cast<std::size_t>((cell.row - 1) * console::PictureColumns + cell.column - 1)]);
}

// A press into a cell showing this leaves everything as it is but lets the
// enemy move: a wall, a door without a key, the exit before its stars, and
// any character the game gives no meaning.
bool StandsStill(char shown, const PlayPoint& point, const LevelStart& level) {
    switch (play::HeroMeetsShown(shown)) {
        case play::HeroMeets::Floor:
        case play::HeroMeets::Breaks:
        case play::HeroMeets::Hurts:
        case play::HeroMeets::PicksUp:
            return false;
        case play::HeroMeets::Blocked:
            return true;
        case play::HeroMeets::Opens:
            return point.progress.keysHeld <= 0;
        case play::HeroMeets::Exits:
            return point.progress.starsCollected < level.starsRequired;
    }
    return true;
}

// Whether a run from the enemy keeps off a cell showing this: the exit and
// what hurts end the run, and a key taken would spoil the route planned after it.
bool KeptOffOnARun(char shown) {
    switch (play::HeroMeetsShown(shown)) {
        case play::HeroMeets::Floor:
        case play::HeroMeets::Blocked:
        case play::HeroMeets::Breaks:
        case play::HeroMeets::Opens:
            return false;
        case play::HeroMeets::Hurts:
        case play::HeroMeets::Exits:
            return true;
        case play::HeroMeets::PicksUp:
            switch (play::TileOf(*play::KindOf(shown)).counts) {
                case play::Counts::Nothing:
                case play::Counts::Stars:
                    return false;
                case play::Counts::Keys:
                    return true;
            }
    }
    return false;
}

// Whether the enemy dies on a cell showing this.
bool KillsTheEnemy(char shown) {
    switch (play::EnemyMeetsShown(shown)) {
        case play::EnemyMeets::Kills:
            return true;
        case play::EnemyMeets::Floor:
        case play::EnemyMeets::Blocked:
        case play::EnemyMeets::Breaks:
        case play::EnemyMeets::Catches:
            return false;
    }
    return false;
}

struct Trial {
    bool completed = false;  // the last press, and none before, completed the level
    bool outOfLives = false;
    int livesLost = 0;
    Carried after;
};

// Plays `keys` from `start`, a play of the level that no key has been pressed in.
Trial PlayKeys(const LevelPlay& start, const std::string& keys) {
    Trial trial;
    LevelPlay play(start);
    const float lives = play.State().lives;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto end = play.Press(keys[i]);
        trial.livesLost = static_cast<int>(lives - play.State().lives);
        if (!end) continue;
        if (*end == play::TurnEnd::LevelComplete && i + 1 == keys.size()) {
            trial.completed = true;
            trial.after = play.AfterCompletion();
        }
        trial.outOfLives = *end == play::TurnEnd::OutOfLives;
        return trial;
    }
    return trial;
}

struct Place {
    int parent = -1;
    char key = 0;
    bool added = false;  // a press the route does not have
    int index = 0;       // route presses made
    std::string detour;  // the presses that lead back, the last first
    int presses = 0;
    std::unique_ptr<PlayPoint> point;
};

struct Queued {
    int order = 0;
    int index = 0;
    std::uint64_t sequence = 0;
    int place = 0;
    bool operator>(const Queued& other) const {
        if (order != other.order) return order > other.order;
        if (index != other.index) return index < other.index;
        return sequence > other.sequence;
    }
};

// The ground as the hero finds it now, for the route search: the enemy is
// gone, so only what the screen shows counts.
PlayField FieldOf(const PlayPoint& point, const LevelStart& level) {
    PlayField field;
    for (int row = 1; row <= play::MapRows; ++row) {
        for (int column = 1; column <= play::MapColumns; ++column) {
            const Ground ground = GroundOf(static_cast<unsigned char>(PointShows(point, {row, column})));
            field.At(row, column) = ground;
        }
    }
    const Cell hero = HeroCell(point);
    field.heroRow = hero.row;
    field.heroColumn = hero.column;
    field.At(hero.row, hero.column) = Ground::Floor;
    field.starsNeeded = std::max(0, static_cast<int>(level.starsRequired - point.progress.starsCollected));
    return field;
}

int TrapDistance(const PlayPoint& point, const std::vector<Cell>& traps) {
    const Cell enemy{static_cast<int>(point.progress.enemyRow), static_cast<int>(point.progress.enemyColumn)};
    int best = 1000;
    for (const Cell& trap : traps) {
        if (!KillsTheEnemy(PointShows(point, trap))) continue;
        best = std::min(best, std::abs(trap.row - enemy.row) + std::abs(trap.column - enemy.column));
    }
    return best;
}

// The cells of the map that show what kills the enemy: no press makes a new one.
std::vector<Cell> TrapsOf(const PlayPoint& point) {
    std::vector<Cell> traps;
    for (int row = 1; row <= play::MapRows; ++row) {
        for (int column = 1; column <= play::MapColumns; ++column) {
            if (KillsTheEnemy(PointShows(point, {row, column}))) traps.push_back({row, column});
        }
    }
    return traps;
}

// A place kept where the search keeps it, made there by `keep` at once: a
// place holds a whole grid, and make_unique would copy it once more.
template <class Keep>
std::unique_ptr<PlayPoint> KeptOnHeap(Keep keep) {
    return std::unique_ptr<PlayPoint>(new PlayPoint(keep()));
}

// The fingerprints of the places seen, in one open table.
class SeenSet {
public:
    // True when `key` was not seen before.
    bool Insert(std::uint64_t key) {
        if (key == 0) {  // the mark of a free slot, kept apart
            const bool fresh = !zeroSeen_;
            zeroSeen_ = true;
            return fresh;
        }
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Slot(key, mask);; at = (at + 1) & mask) {
            if (slots_[at] == key) return false;
            if (slots_[at] == 0) {
                slots_[at] = key;
                ++count_;
                return true;
            }
        }
    }

private:
    static std::size_t Slot(std::uint64_t key, std::size_t mask) {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 17) & mask;
    }
    void Grow() {
        std::vector<std::uint64_t> old(slots_.empty() ? 1024 : slots_.size() * 2, 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t key : old) {
            if (key == 0) continue;
            std::size_t at = Slot(key, mask);
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = key;
        }
    }

    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
    bool zeroSeen_ = false;
};

// What a place reached by a search of safe presses is to the search.
enum class PlaceIs { Goal, DeadEnd, OnTheWay };

// A best-first search over the hero's presses from `start`, judged by the
// game itself: the hero walks and waits (one wait a place), keeping every life
// and stepping on no key, exit, trap or enemy, for at most `longest` presses,
// the places ordered by `orderOf`, until `judge` calls one the goal. The
// presses and the place reached, or nothing.
template <class OrderOf, class Judge>
std::optional<std::pair<std::string, PlayPoint>> SearchSafePresses(
    const LevelStart& level, const LevelPlay& origin, const PlayPoint& start, std::size_t maxPlaces,
    Clock::time_point deadline, std::size_t& placesTried, int longest, OrderOf orderOf, Judge judge) {
    struct Place {
        int parent = -1;
        char key = 0;
        int presses = 0;
        std::unique_ptr<PlayPoint> point;
    };
    std::vector<Place> places;
    SeenSet seen;
    std::priority_queue<Queued, std::vector<Queued>, std::greater<Queued>> queue;
    std::uint64_t sequence = 0;
    auto add = [&](Place place) {
        if (!seen.Insert(place.point->Fingerprint())) return;
        Queued queued;
        queued.order = orderOf(*place.point, place.presses);
        queued.sequence = sequence++;
        queued.place = static_cast<int>(places.size());
        places.push_back(std::move(place));
        queue.push(queued);
    };
    Place root;
    root.point = std::make_unique<PlayPoint>(start);
    add(std::move(root));
    // Every press is tried on one play, each time taken up at its place.
    std::optional<LevelPlay> work;
    while (!queue.empty() && places.size() < maxPlaces && !GivenUp(deadline)) {
        const int at = queue.top().place;
        queue.pop();
        const PlayPoint& point = *places[static_cast<std::size_t>(at)].point;
        if (places[static_cast<std::size_t>(at)].presses >= longest) continue;
        const Cell hero = HeroCell(point);
        bool waited = false;
        for (const char key : Directions) {
            const Step step = StepOf(key);
            const char shown = PointShows(point, {hero.row + step.rows, hero.column + step.columns});
            if (KeptOffOnARun(shown)) continue;
            const bool still = StandsStill(shown, point, level);
            if (still && waited) continue;
            waited = waited || still;
            if (!work) work.emplace(origin);
            LevelPlay& play = *work;
            play.TakeUp(point);
            if (play.Press(key) || play.State().lives != point.progress.lives) continue;
            Place place;
            place.parent = at;
            place.key = key;
            place.presses = places[static_cast<std::size_t>(at)].presses + 1;
            place.point = KeptOnHeap([&] { return play.Keep(point); });
            const PlaceIs verdict = judge(*place.point);
            if (verdict == PlaceIs::DeadEnd) continue;
            if (verdict == PlaceIs::Goal) {
                std::string presses(1, key);
                for (int back = at; back > 0; back = places[static_cast<std::size_t>(back)].parent) {
                    presses.insert(presses.begin(), places[static_cast<std::size_t>(back)].key);
                }
                placesTried += places.size();
                return std::make_pair(presses, *place.point);
            }
            add(std::move(place));
        }
        places[static_cast<std::size_t>(at)].point.reset();
    }
    placesTried += places.size();
    return std::nullopt;
}

// Leads a hunting enemy into a trap: the hero walks and waits, keeping every
// life and picking up no key (the route search could not count it), until the
// enemy's hunting step takes it into a trap. Then the enemy-free route from
// there wins for certain. The presses, or nothing.
std::optional<std::string> LureIntoTrap(const LevelStart& level, const LevelPlay& origin,
                                        const PlayPoint& start, std::size_t maxPlaces,
                                        Clock::time_point deadline, std::size_t& placesTried) {
    constexpr int LongestLure = 60;
    std::string routeKeys;
    const auto lure = SearchSafePresses(
        level, origin, start, maxPlaces, deadline, placesTried, LongestLure,
        [traps = TrapsOf(start)](const PlayPoint& point, int presses) {
            return TrapDistance(point, traps) * 3 + presses;
        },
        [&](const PlayPoint& point) {
            if (point.progress.enemyAlive != 0) return PlaceIs::OnTheWay;
            const SearchOutcome route = SearchRoute(FieldOf(point, level), SearchLimitsUntil(deadline));
            if (route.verdict != Verdict::Solvable && route.verdict != Verdict::RouteFound)
                return PlaceIs::DeadEnd;
            routeKeys.clear();
            for (const RouteLeg& leg : route.legs) routeKeys += leg.keys;
            return PlaceIs::Goal;
        });
    if (!lure) return std::nullopt;
    return lure->first + routeKeys;
}

class Repair {
public:
    Repair(const LevelStart& level, const LevelPlay& start, const std::string& route,
           const RepairLimits& limits)
        : level_(level), start_(start), route_(route), limits_(limits) {}

    // The winning presses, or nothing.
    std::optional<int> Run() {
        const auto deadline = limits_.giveUpAt;
        if (!RouteCells()) return std::nullopt;
        origin_ = std::make_unique<LevelPlay>(start_);
        work_ = std::make_unique<LevelPlay>(*origin_);
        Place root;
        root.point = std::make_unique<PlayPoint>(origin_->Keep());
        Add(std::move(root));
        while (!queue_.empty()) {
            if (places_.size() >= limits_.maxPlaces || GivenUp(deadline)) {
                stoppedByBound_ = true;
                return std::nullopt;
            }
            const int at = queue_.top().place;
            queue_.pop();
            if (const auto goal = Expand(at)) return goal;
            places_[static_cast<std::size_t>(at)].point.reset();
        }
        return std::nullopt;
    }

    std::size_t Places() const { return places_.size(); }
    bool StoppedByBound() const { return stoppedByBound_; }

    void Presses(int goal, std::string& keys, std::vector<std::string>& addedBefore) const {
        std::vector<const Place*> path;
        for (int at = goal; at > 0; at = places_[static_cast<std::size_t>(at)].parent) {
            path.push_back(&places_[static_cast<std::size_t>(at)]);
        }
        keys.clear();
        addedBefore.assign(route_.size() + 1, std::string());
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const Place& place = **it;
            keys += place.key;
            if (place.added) addedBefore[static_cast<std::size_t>(place.index)] += place.key;
        }
    }

private:
    // Where the route takes the hero with the enemy left out.
    bool RouteCells() {
        LevelPlay play(start_);
        play.LeaveOutEnemy();
        cells_.push_back(HeroCell(play.State()));
        for (std::size_t i = 0; i < route_.size(); ++i) {
            const auto end = play.Press(route_[i]);
            if (end) return *end == play::TurnEnd::LevelComplete && i + 1 == route_.size();
            cells_.push_back(HeroCell(play.State()));
        }
        return false;
    }

    void Add(Place place) {
        std::uint64_t key = place.point->Fingerprint();
        key ^= static_cast<std::uint64_t>(place.index) * 0x9e3779b97f4a7c15ULL;
        key ^= std::hash<std::string>{}(place.detour) * 0xff51afd7ed558ccdULL;
        if (!seen_.Insert(key)) return;
        Queued queued;
        const int toGo =
            static_cast<int>(route_.size()) - place.index + static_cast<int>(place.detour.size());
        queued.order = place.presses + StillToGoWeight * toGo;
        queued.index = place.index;
        queued.sequence = sequence_++;
        queued.place = static_cast<int>(places_.size());
        places_.push_back(std::move(place));
        queue_.push(queued);
    }

    enum class Kind { Follow, Wait, Aside, Back };

    // Tries every next press from a place; the winning place, if one wins.
    std::optional<int> Expand(int at) {
        const Place& from = places_[static_cast<std::size_t>(at)];
        const PlayPoint& point = *from.point;
        const Cell hero = HeroCell(point);
        struct Try {
            Kind kind;
            char key;
        };
        // A press along the route or back, a wait and four steps aside at most.
        std::array<Try, 8> tries{};
        std::size_t tryCount = 0;
        auto add = [&](Try next) { tries[tryCount++] = next; };
        if (from.detour.empty() && from.index < static_cast<int>(route_.size())) {
            add({Kind::Follow, route_[static_cast<std::size_t>(from.index)]});
        }
        if (!from.detour.empty()) add({Kind::Back, from.detour.back()});
        for (const char key : Directions) {
            const Step step = StepOf(key);
            const char shown = PointShows(point, {hero.row + step.rows, hero.column + step.columns});
            if (StandsStill(shown, point, level_)) {
                add({Kind::Wait, key});
                break;
            }
        }
        if (static_cast<int>(from.detour.size()) < limits_.longestDetour) {
            for (const char key : Directions) {
                if (!from.detour.empty() && key == from.detour.back()) continue;
                const Step step = StepOf(key);
                const char shown = PointShows(point, {hero.row + step.rows, hero.column + step.columns});
                if (GroundOf(static_cast<unsigned char>(shown)) == Ground::Floor) add({Kind::Aside, key});
            }
        }
        if (tryCount == 0) return std::nullopt;
        // Every press is tried on one play, each time taken up at the place.
        LevelPlay& play = *work_;
        for (std::size_t t = 0; t < tryCount; ++t) {
            const Try& next = tries[t];
            const Place& parent = places_[static_cast<std::size_t>(at)];
            play.TakeUp(*parent.point);
            const auto end = play.Press(next.key);
            const play::GameState& state = play.State();
            if (state.lives != parent.point->progress.lives) continue;
            const Step step = StepOf(next.key);
            const Cell moved{hero.row + step.rows, hero.column + step.columns};
            Place place;
            place.parent = at;
            place.key = next.key;
            place.index = parent.index;
            place.detour = parent.detour;
            place.presses = parent.presses + 1;
            switch (next.kind) {
                case Kind::Follow:
                    if (end) {
                        if (*end == play::TurnEnd::LevelComplete &&
                            parent.index + 1 == static_cast<int>(route_.size())) {
                            place.index = parent.index + 1;
                            places_.push_back(std::move(place));
                            return static_cast<int>(places_.size()) - 1;
                        }
                        continue;
                    }
                    if (!(HeroCell(state) == cells_[static_cast<std::size_t>(parent.index + 1)])) continue;
                    place.index = parent.index + 1;
                    break;
                case Kind::Wait:
                    if (end || !(HeroCell(state) == hero)) continue;
                    place.added = true;
                    break;
                case Kind::Aside:
                    if (end || !(HeroCell(state) == moved)) continue;
                    place.added = true;
                    place.detour += ReverseOf(next.key);
                    break;
                case Kind::Back:
                    if (end || !(HeroCell(state) == moved)) continue;
                    place.added = true;
                    place.detour.pop_back();
                    break;
            }
            place.point = KeptOnHeap([&] { return play.Keep(*places_[static_cast<std::size_t>(at)].point); });
            Add(std::move(place));
        }
        return std::nullopt;
    }

    const LevelStart& level_;
    const LevelPlay& start_;  // the level as it starts, no key pressed
    const std::string& route_;
    const RepairLimits& limits_;
    std::vector<Cell> cells_;
    std::unique_ptr<LevelPlay> origin_;  // the level's start
    std::unique_ptr<LevelPlay> work_;    // where the places are taken up and played on
    std::vector<Place> places_;
    SeenSet seen_;
    std::priority_queue<Queued, std::vector<Queued>, std::greater<Queued>> queue_;
    std::uint64_t sequence_ = 0;
    bool stoppedByBound_ = false;
};

// Follows the route until the enemy would catch the hero, and from places a
// little before that (nearest first) tries to lead the enemy into a trap.
std::optional<RepairOutcome> LureAfterRoute(const LevelStart& level, const LevelPlay& start,
                                            const std::string& routeKeys, const RepairLimits& limits,
                                            RepairOutcome& outcome) {
    const auto deadline = limits.giveUpAt;
    std::vector<PlayPoint> points;
    const LevelPlay& origin = start;
    {
        LevelPlay play(origin);
        for (const char key : routeKeys) {
            points.push_back(play.Keep());
            const float lives = play.State().lives;
            if (play.Press(key) || play.State().lives != lives) break;
        }
    }
    std::size_t tried = 0;
    for (std::size_t back = 1; back <= points.size(); back = back < 4 ? back + 1 : back * 2) {
        const std::size_t kept = points.size() - back;
        const PlayPoint& point = points[kept];
        if (point.progress.keysHeld > 0) continue;
        const std::size_t budget = limits.maxPlaces > tried ? limits.maxPlaces - tried : 0;
        if (budget == 0 || GivenUp(deadline)) break;
        const auto lure = LureIntoTrap(level, origin, point, budget, deadline, tried);
        if (!lure) continue;
        const std::string keys = routeKeys.substr(0, kept) + *lure;
        const Trial trial = PlayKeys(start, keys);
        if (!trial.completed || trial.livesLost != 0) continue;
        RepairOutcome lured = outcome;
        lured.verdict = RepairVerdict::Wins;
        lured.keys = keys;
        lured.addedBefore.assign(routeKeys.size() + 1, std::string());
        lured.routeKept = kept;
        lured.ending = *lure;
        lured.after = trial.after;
        lured.places += tried;
        return lured;
    }
    outcome.places += tried;
    return std::nullopt;
}

// How far the enemy is from the hero by the game's own measure: it hunts
// while this is under its hunting range.
int EnemyGap(const PlayPoint& point) {
    return static_cast<int>(std::max(std::fabs(point.progress.heroRow - point.progress.enemyRow),
                                     std::fabs(point.progress.heroColumn - point.progress.enemyColumn)));
}

bool Hunted(const PlayPoint& point) {
    return point.progress.enemyAlive != 0 && static_cast<float>(EnemyGap(point)) < play::HuntingRange;
}

// Runs from a hunting enemy: the hero walks and waits, keeping every life and
// picking up no key, until the enemy is out of hunting range (it wanders off
// again) or has walked into a trap. The presses and the place reached, or
// nothing.
std::optional<std::pair<std::string, PlayPoint>> Evade(const LevelStart& level, const LevelPlay& origin,
                                                       const PlayPoint& start, std::size_t maxPlaces,
                                                       Clock::time_point deadline, std::size_t& placesTried) {
    constexpr int LongestRun = 40;
    constexpr int GapWeight = 3;
    return SearchSafePresses(
        level, origin, start, maxPlaces, deadline, placesTried, LongestRun,
        [](const PlayPoint& point, int presses) {
            const int shortOf = std::max(0, static_cast<int>(play::HuntingRange) - EnemyGap(point));
            return shortOf * GapWeight + presses;
        },
        [](const PlayPoint& point) { return Hunted(point) ? PlaceIs::OnTheWay : PlaceIs::Goal; });
}

std::string RouteKeysFrom(const PlayPoint& point, const LevelStart& level, Clock::time_point deadline) {
    if (point.progress.keysHeld > 0) return {};
    const SearchOutcome route = SearchRoute(FieldOf(point, level), SearchLimitsUntil(deadline));
    if (route.verdict != Verdict::Solvable && route.verdict != Verdict::RouteFound) return {};
    std::string keys;
    for (const RouteLeg& leg : route.legs) keys += leg.keys;
    return keys;
}

// Takes the enemy-free route from where the hero stands; where a hunting
// enemy would catch the hero on it, runs from the enemy first (from where the
// hunt begins, or a little before the catch) and plans the route again from
// where the run ends. A few rounds of this, each judged by the real play.
std::optional<RepairOutcome> EvadeAndReplan(const LevelStart& level, const LevelPlay& start,
                                            const std::string& routeKeys, const RepairLimits& limits,
                                            RepairOutcome& outcome) {
    constexpr int MostRounds = 16;
    const auto deadline = limits.giveUpAt;
    std::size_t tried = 0;
    std::string made;  // presses made so far, from the level's start
    std::string route = routeKeys;
    for (int round = 0; round < MostRounds && !GivenUp(deadline); ++round) {
        LevelPlay play(start);
        const float livesAtStart = play.State().lives;
        bool spoiled = false;
        for (const char key : made) {
            if (play.Press(key) || play.State().lives != livesAtStart) {
                spoiled = true;
                break;
            }
        }
        if (spoiled) break;
        // Follow the route with the enemy until it would hurt the hero.
        std::vector<PlayPoint> points;
        std::size_t firstHunted = std::string::npos;
        bool caught = false;
        for (std::size_t i = 0; i < route.size(); ++i) {
            points.push_back(play.Keep());
            if (firstHunted == std::string::npos && Hunted(points.back())) firstHunted = i;
            if (!Hunted(points.back())) firstHunted = std::string::npos;
            const float lives = play.State().lives;
            const auto end = play.Press(route[i]);
            if (play.State().lives != lives) {
                caught = true;
                break;
            }
            if (end) break;
        }
        if (!caught) {
            const std::string keys = made + route;
            const Trial trial = PlayKeys(start, keys);
            if (!trial.completed || trial.livesLost != 0) break;
            RepairOutcome evaded = outcome;
            evaded.verdict = RepairVerdict::Wins;
            evaded.keys = keys;
            evaded.addedBefore.assign(routeKeys.size() + 1, std::string());
            std::size_t kept = 0;
            while (kept < routeKeys.size() && kept < keys.size() && keys[kept] == routeKeys[kept]) ++kept;
            if (kept >= routeKeys.size()) kept = routeKeys.size() - 1;
            evaded.routeKept = kept;
            evaded.ending = keys.substr(kept);
            evaded.ranFromEnemy = true;
            evaded.after = trial.after;
            evaded.places += tried;
            return evaded;
        }
        std::vector<std::size_t> starts;
        if (firstHunted != std::string::npos) starts.push_back(firstHunted);
        for (std::size_t back = 1; back <= points.size(); back = back < 4 ? back + 1 : back * 2) {
            starts.push_back(points.size() - back);
        }
        bool moved = false;
        for (const std::size_t kept : starts) {
            const PlayPoint& point = points[kept];
            if (point.progress.keysHeld > 0 || !Hunted(point)) continue;
            const std::size_t budget = limits.maxPlaces > tried ? limits.maxPlaces - tried : 0;
            if (budget == 0 || GivenUp(deadline)) break;
            const auto run = Evade(level, play, point, budget / 4 + 1, deadline, tried);
            if (!run) continue;
            const std::string next = RouteKeysFrom(run->second, level, deadline);
            if (next.empty()) continue;
            made += route.substr(0, kept) + run->first;
            route = next;
            moved = true;
            break;
        }
        if (!moved) break;
    }
    outcome.places += tried;
    return std::nullopt;
}

}  // namespace

RepairOutcome PlayRouteWithEnemy(const LevelStart& level, const Carried& carried,
                                 const std::string& routeKeys, const RepairLimits& limits) {
    RepairOutcome outcome;
    outcome.keys = routeKeys;
    outcome.routeKept = routeKeys.size();
    outcome.addedBefore.assign(routeKeys.size() + 1, std::string());
    // Every play below starts as a copy of this one: a level's start costs far more.
    const LevelPlay start(level, carried);
    const Trial plain = PlayKeys(start, routeKeys);
    if (plain.completed && plain.livesLost == 0) {
        outcome.verdict = RepairVerdict::Wins;
        outcome.after = plain.after;
        return outcome;
    }
    Repair repair(level, start, routeKeys, limits);
    const auto goal = repair.Run();
    outcome.places = repair.Places();
    if (goal) {
        std::string keys;
        std::vector<std::string> addedBefore;
        repair.Presses(*goal, keys, addedBefore);
        // The judge is a play from the level's start, never the search's own places.
        const Trial mended = PlayKeys(start, keys);
        if (mended.completed && mended.livesLost == 0) {
            outcome.verdict = RepairVerdict::Wins;
            outcome.keys = keys;
            outcome.addedBefore = addedBefore;
            outcome.routeKept = routeKeys.size();
            outcome.after = mended.after;
            return outcome;
        }
        outcome.reason = "the way found past the enemy did not hold when played from the level's start";
    } else if (const auto lured = LureAfterRoute(level, start, routeKeys, limits, outcome)) {
        return *lured;
    } else if (const auto evaded = EvadeAndReplan(level, start, routeKeys, limits, outcome)) {
        return *evaded;
    } else if (repair.StoppedByBound()) {
        outcome.reason =
            GivenUp(limits.giveUpAt)
                ? "no way past the enemy was found before the check's time ran out"
                : "no way past the enemy was found within " + std::to_string(limits.maxPlaces) + " places";
    } else {
        outcome.reason = "no way past the enemy was found: waits and steps aside do not shake it off";
    }
    outcome.livesLost = plain.livesLost;
    outcome.outOfLives = plain.outOfLives;
    if (plain.completed) {
        outcome.verdict = RepairVerdict::Interferes;
        outcome.after = plain.after;
    } else {
        outcome.verdict = RepairVerdict::NotCompleted;
    }
    return outcome;
}

}  // namespace checker
