#include "checker/route_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <limits>
#include <queue>
#include <unordered_map>

#include "checker/report.h"

namespace checker {

namespace {

using Clock = std::chrono::steady_clock;
using Mask = std::vector<std::uint64_t>;

constexpr int Rows = play::MapRows;
constexpr int Columns = play::MapColumns;

// The four key presses in the order the search tries them, with their steps.
constexpr std::array<char, 4> DirectionKey = {'w', 'a', 'd', 's'};
constexpr std::array<int, 4> RowStep = {-1, 0, 0, 1};
constexpr std::array<int, 4> ColumnStep = {0, -1, 1, 0};

// The cell one step away, or -1 beyond the map: rows 23 to 25 hold the title
// and status lines, which the search treats as walls, and the grid ends there.
int Neighbour(int cell, int direction) {
    const int row = cell / Columns + RowStep[static_cast<std::size_t>(direction)];
    const int column = cell % Columns + ColumnStep[static_cast<std::size_t>(direction)];
    if (row < 0 || row >= Rows || column < 0 || column >= Columns) return -1;
    return row * Columns + column;
}

int DirectionBetween(int from, int to) {
    for (int d = 0; d < 4; ++d) {
        if (Neighbour(from, d) == to) return d;
    }
    return 0;
}

bool Has(const Mask& mask, int bit) { return (mask[static_cast<std::size_t>(bit / 64)] >> (bit % 64)) & 1U; }
void Set(Mask& mask, int bit) { mask[static_cast<std::size_t>(bit / 64)] |= std::uint64_t{1} << (bit % 64); }
int CountIn(const Mask& mask, const Mask& kind) {
    int count = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) count += std::popcount(mask[i] & kind[i]);
    return count;
}

// The items that change during play, each one bit of a situation; one more
// bit says that enough stars are held, after which stars are only floor.
struct Items {
    std::array<int, FieldCells> itemAt{};
    std::vector<int> cellOf;
    std::vector<Ground> kindOf;
    std::vector<int> exits;
    int enoughBit = 0;
    Mask stars, keys, doors, terrain;  // terrain: the doors and barriers, which change the ways
    int starCount = 0;

    explicit Items(const PlayField& field) {
        itemAt.fill(-1);
        for (int cell = 0; cell < FieldCells; ++cell) {
            const Ground g = field.ground[static_cast<std::size_t>(cell)];
            if (g == Ground::Exit) exits.push_back(cell);
            if (g != Ground::Star && g != Ground::Key && g != Ground::Door && g != Ground::Barrier) continue;
            itemAt[static_cast<std::size_t>(cell)] = static_cast<int>(cellOf.size());
            cellOf.push_back(cell);
            kindOf.push_back(g);
            if (g == Ground::Star) ++starCount;
        }
        enoughBit = static_cast<int>(cellOf.size());
        const std::size_t words = static_cast<std::size_t>(enoughBit / 64 + 1);
        stars.assign(words, 0);
        keys.assign(words, 0);
        doors.assign(words, 0);
        terrain.assign(words, 0);
        for (std::size_t i = 0; i < kindOf.size(); ++i) {
            if (kindOf[i] == Ground::Star) Set(stars, static_cast<int>(i));
            if (kindOf[i] == Ground::Key) Set(keys, static_cast<int>(i));
            if (kindOf[i] == Ground::Door) Set(doors, static_cast<int>(i));
            if (kindOf[i] == Ground::Door || kindOf[i] == Ground::Barrier) Set(terrain, static_cast<int>(i));
        }
    }
    Mask Empty() const { return Mask(stars.size(), 0); }
};

std::uint64_t MixWord(std::uint64_t hash, std::uint64_t word) {
    hash ^= word + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash * 0xff51afd7ed558ccdULL;
}

// A table of numbers 0, 1, 2, ... open for finding one by what it stands
// for: `keyOf(n)` tells the hash of number n, `sameAs(n)` whether it is the
// one looked for. Four bytes a number, the table at most four fifths full.
class NumberTable {
public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    // The number found, or where to put a new one (`Put`).
    template <class HashOf, class Same>
    std::uint32_t Find(std::uint64_t hash, HashOf hashOf, Same same) {
        if (Full(count_ + 1, slots_.size())) Grow(slots_.empty() ? 32 : slots_.size() * 2, hashOf);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = Spread(hash) & mask;; at = (at + 1) & mask) {
            const std::uint32_t n = slots_[at];
            if (n == None) {
                free_ = at;
                return None;
            }
            if (same(n)) return n;
        }
    }
    // Puts a new number where the last `Find` found none.
    void Put(std::uint32_t n) {
        slots_[free_] = n;
        ++count_;
    }
    // Makes room for `numbers` at once, so that the table never grows past them.
    template <class HashOf>
    void Reserve(std::size_t numbers, HashOf hashOf) {
        std::size_t size = slots_.empty() ? 32 : slots_.size();
        while (Full(numbers, size)) size *= 2;
        if (size > slots_.size()) Grow(size, hashOf);
    }

private:
    static bool Full(std::size_t numbers, std::size_t size) { return 5 * numbers > 4 * size; }

    // Every bit of the hash stirred into the low ones, which pick the slot.
    static std::size_t Spread(std::uint64_t hash) {
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdULL;
        hash ^= hash >> 33;
        hash *= 0xc4ceb9fe1a85ec53ULL;
        hash ^= hash >> 33;
        return static_cast<std::size_t>(hash);
    }

    template <class HashOf>
    void Grow(std::size_t size, HashOf hashOf) {
        std::vector<std::uint32_t> old(size, None);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint32_t n : old) {
            if (n == None) continue;
            std::size_t at = Spread(hashOf(n)) & mask;
            while (slots_[at] != None) at = (at + 1) & mask;
            slots_[at] = n;
        }
    }

    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
    std::size_t free_ = 0;
};

// Every state of the doors and barriers is kept once and named by a number.
class MaskStore {
public:
    explicit MaskStore(std::size_t words) : words_(words) {}

    std::uint32_t Intern(const Mask& mask) {
        const std::uint32_t found = table_.Find(
            HashOf(mask.data()), [this](std::uint32_t n) { return HashOf(Words(n)); },
            [&](std::uint32_t n) { return std::equal(mask.begin(), mask.end(), Words(n)); });
        if (found != NumberTable::None) return found;
        const auto id = static_cast<std::uint32_t>(store_.size() / words_);
        store_.insert(store_.end(), mask.begin(), mask.end());
        table_.Put(id);
        return id;
    }

private:
    const std::uint64_t* Words(std::uint32_t id) const { return store_.data() + std::size_t{id} * words_; }
    std::uint64_t HashOf(const std::uint64_t* words) const {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (std::size_t w = 0; w < words_; ++w) hash = MixWord(hash, words[w]);
        return hash;
    }

    std::size_t words_;
    std::vector<std::uint64_t> store_;
    NumberTable table_;
};

enum class Order {
    FewestMoves,  // by key presses spent plus the fewest still needed: the first route found is the shortest
    StarsFirst,   // the situations with the most stars first: finds some route fast
};

// One situation, in 24 bytes. Its items are not kept: they are those of the
// situation it was reached from with the item at its cell used, which every
// way into it agrees on, so they follow from the chain back to the start.
// Only a fingerprint of them is kept, to find the situation again.
struct Node {
    std::uint64_t fingerprint = 0;  // of the items and the hero's cell
    std::int32_t cost = 0;
    std::int32_t parent = -1;
    std::int32_t stillNeeded = 0;  // the fewest presses still needed from here
    std::int16_t cell = -1;        // -1 for the end: the hero has walked into the exit
    bool closed = false;
};
static_assert(sizeof(Node) <= 24);

struct RunResult {
    int goalNode = -1;
    bool stopped = false;  // a bound ended the search
    bool outOfTime = false;
    int maxStars = 0;
    int maxKeys = 0;
    bool exitTouched = false;  // the hero stood next to an exit in some situation
};

int Manhattan(int a, int b) {
    return std::abs(a / Columns - b / Columns) + std::abs(a % Columns - b % Columns);
}

// A row of the map as bits, column 1 the lowest.
using RowBits = std::array<std::uint64_t, Rows>;

class RouteSearch {
public:
    RouteSearch(const PlayField& field, const Items& items, Order order, std::size_t maxStates,
                Clock::time_point deadline)
        : field_(field),
          items_(items),
          order_(order),
          maxStates_(maxStates),
          deadline_(deadline),
          terrains_(items.stars.size()) {
        via_.assign(FieldCells, -1);
        allStarsNeeded_ = field_.starsNeeded >= items_.starCount;
        toExit_ = OpenWalk(items_.exits);
        if (allStarsNeeded_) {
            for (std::size_t item = 0; item < items_.cellOf.size(); ++item) {
                if (items_.kindOf[item] != Ground::Star) continue;
                starItems_.push_back(static_cast<int>(item));
                starWalks_.push_back(OpenWalk({items_.cellOf[item]}));
            }
            const std::size_t count = starItems_.size();
            starPairs_.resize(count * count);
            starToExit_.resize(count);
            for (std::size_t a = 0; a < count; ++a) {
                const auto cell =
                    static_cast<std::size_t>(items_.cellOf[static_cast<std::size_t>(starItems_[a])]);
                starToExit_[a] = toExit_[cell];
                for (std::size_t b = 0; b < count; ++b) starPairs_[a * count + b] = starWalks_[b][cell];
            }
        }
        start_ = items_.Empty();
        if (field_.starsNeeded <= 0) Set(start_, items_.enoughBit);
        // The cells whose distance a walk must tell: the stars and keys, and
        // the sides of the doors, barriers and exits.
        distanceAt_.fill(0);
        passable_.fill(0);
        auto note = [this](int cell) {
            if (cell < 0) return;
            distanceAt_[static_cast<std::size_t>(cell / Columns)] |= std::uint64_t{1} << (cell % Columns);
        };
        for (int cell = 0; cell < FieldCells; ++cell) {
            const Ground g = field_.ground[static_cast<std::size_t>(cell)];
            if (g == Ground::Floor || g == Ground::Star || g == Ground::Key) {
                passable_[static_cast<std::size_t>(cell / Columns)] |= std::uint64_t{1} << (cell % Columns);
            }
            if (g == Ground::Star || g == Ground::Key) note(cell);
            if (g == Ground::Door || g == Ground::Barrier || g == Ground::Exit) {
                for (int d = 0; d < 4; ++d) note(Neighbour(cell, d));
            }
        }
        costsStride_ = items_.cellOf.size() + items_.exits.size();
    }

    // Expands at most `expansions` situations; true once the search has
    // ended, with what it found in `Result`.
    bool Step(std::size_t expansions) {
        if (finished_) return true;
        if (!started_) {
            started_ = true;
            const int startCell = (field_.heroRow - 1) * Columns + (field_.heroColumn - 1);
            Offer(-1, 0, startCell, start_, -1);
        }
        for (std::size_t done = 0; done < expansions;) {
            if (heap_.empty()) return Finish();
            std::pop_heap(heap_.begin(), heap_.end(), Later);
            const Entry entry = heap_.back();
            heap_.pop_back();
            Node& node = nodes_[static_cast<std::size_t>(entry.node)];
            // A situation is offered again only for fewer presses, which
            // come out of the queue first: the entries left behind are spent.
            if (node.closed) continue;
            node.closed = true;
            if (node.cell < 0) {
                result_.goalNode = entry.node;
                return Finish();
            }
            if (nodes_.size() >= maxStates_) {
                result_.stopped = true;
                return Finish();
            }
            // The outer guard, read every few expansions.
            if (deadline_ != Clock::time_point::max() && ++sinceClock_ % ClockEvery == 0 &&
                Clock::now() > deadline_) {
                result_.stopped = true;
                result_.outOfTime = true;
                return Finish();
            }
            Expand(entry.node, result_);
            ++done;
            ++expansions_;
        }
        return false;
    }

    RunResult Run() {
        while (!Step(std::numeric_limits<std::size_t>::max())) {
        }
        return result_;
    }

    const RunResult& Result() const { return result_; }
    // Situations expanded so far.
    std::size_t Expanded() const { return expansions_; }

    std::vector<RouteLeg> Legs(int goalNode) {
        std::vector<int> chain;
        for (int n = goalNode; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) chain.push_back(n);
        std::reverse(chain.begin(), chain.end());
        std::vector<RouteLeg> legs;
        std::vector<std::int16_t> dist(FieldCells, -1);
        Mask parentMask;
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const Node& node = nodes_[static_cast<std::size_t>(chain[i])];
            const Node& parent = nodes_[static_cast<std::size_t>(node.parent)];
            ItemsOf(node.parent, parentMask);
            Walk(parent.cell, parentMask, dist, &via_);
            const LegGoal goal = node.cell < 0 ? LegGoal::Exit : GoalAt(node.cell);
            const int target = node.cell < 0 ? endExit_ : node.cell;
            const bool pressInto = goal == LegGoal::Door || goal == LegGoal::Barrier || goal == LegGoal::Exit;
            const int from = pressInto ? BestSide(dist, target).second : -1;
            const int walkTo = pressInto ? from : target;
            std::string keys;
            for (int cell = walkTo; cell != parent.cell;) {
                const int d = via_[static_cast<std::size_t>(cell)];
                keys += DirectionKey[static_cast<std::size_t>(d)];
                cell = Neighbour(cell, 3 - d);  // back the opposite way: w and s, a and d
            }
            std::reverse(keys.begin(), keys.end());
            if (pressInto) {
                const char into = DirectionKey[static_cast<std::size_t>(DirectionBetween(from, target))];
                keys += into;
                // The first press breaks a barrier, the second steps onto its cell.
                if (goal == LegGoal::Barrier) keys += into;
            }
            RouteLeg leg;
            leg.goal = goal;
            leg.row = target / Columns + 1;
            leg.column = target % Columns + 1;
            leg.keys = std::move(keys);
            legs.push_back(std::move(leg));
        }
        return legs;
    }

    std::size_t States() const { return nodes_.size(); }

private:
    bool Finish() {
        finished_ = true;
        return true;
    }

    struct Entry {
        std::uint64_t order = 0;  // the primary measure in the high half, the secondary in the low
        std::uint32_t sequence = 0;
        std::int32_t node = 0;
    };
    // The queue's order: the lower measures first, of equal ones the one offered first.
    static bool Later(const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order > b.order;
        return a.sequence > b.sequence;
    }
    static std::uint64_t OrderOf(std::int32_t primary, std::int32_t secondary) {
        auto part = [](std::int32_t value) { return static_cast<std::uint32_t>(value) ^ 0x80000000U; };
        return (std::uint64_t{part(primary)} << 32) | part(secondary);
    }

    // The costs of the walks kept, for each start cell and each state of the
    // doors and barriers (stars and keys never change the ways), at most this
    // many numbers in all.
    static constexpr std::size_t MaxCachedCosts = std::size_t{1} << 20;
    // Past this many situations (or queue entries) the room for all up to the
    // bound is taken at once: a store that doubles would hold up to twice
    // what it needs, and for a moment its old copy too.
    static constexpr std::size_t RoomAtOnceFrom = 4096;
    // The most stars left for which the estimate joins them in a tree.
    static constexpr std::size_t MaxTreeStars = 96;
    // Expansions between two readings of the outer guard's clock.
    static constexpr std::uint32_t ClockEvery = 64;

    int StarsHeld(const Mask& mask) const {
        return Has(mask, items_.enoughBit) ? field_.starsNeeded : CountIn(mask, items_.stars);
    }

    LegGoal GoalAt(int cell) const {
        switch (field_.ground[static_cast<std::size_t>(cell)]) {
            case Ground::Key:
                return LegGoal::Key;
            case Ground::Door:
                return LegGoal::Door;
            case Ground::Barrier:
                return LegGoal::Barrier;
            case Ground::Star:
                return LegGoal::Star;
            case Ground::Floor:  // a leg ends only on an item; the exit's leg
            case Ground::Block:  // is told apart before this is asked
            case Ground::Hurt:
            case Ground::Exit:
                break;
        }
        return LegGoal::Star;
    }

    // The item at `cell` used, with `stars` held before: once enough stars
    // are held, the stars are only floor.
    void Take(Mask& mask, int cell, int stars) const {
        const int item = items_.itemAt[static_cast<std::size_t>(cell)];
        Set(mask, item);
        if (items_.kindOf[static_cast<std::size_t>(item)] == Ground::Star &&
            stars + 1 >= field_.starsNeeded) {
            for (std::size_t w = 0; w < mask.size(); ++w) mask[w] &= ~items_.stars[w];
            Set(mask, items_.enoughBit);
        }
    }

    // The items of situation `n`, from the start along the chain into it.
    void ItemsOf(int n, Mask& into) {
        chain_.clear();
        for (int m = n; nodes_[static_cast<std::size_t>(m)].parent >= 0;
             m = nodes_[static_cast<std::size_t>(m)].parent) {
            chain_.push_back(nodes_[static_cast<std::size_t>(m)].cell);
        }
        into = start_;
        int stars = StarsHeld(into);
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            const bool star = field_.ground[static_cast<std::size_t>(*it)] == Ground::Star;
            Take(into, *it, stars);
            if (star) stars = Has(into, items_.enoughBit) ? field_.starsNeeded : stars + 1;
        }
    }

    std::uint64_t FingerprintOf(const Mask& mask, int cell) const {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (const std::uint64_t word : mask) hash = MixWord(hash, word);
        return MixWord(hash, static_cast<std::uint64_t>(cell + 1));
    }

    // Steps from every cell to the nearest of `targets` with every door open
    // and every barrier gone: never more than the hero needs. Where even that
    // finds no way, the steps as the crow flies.
    std::vector<int> OpenWalk(const std::vector<int>& targets) const {
        std::vector<int> steps(FieldCells, -1);
        std::array<int, FieldCells> open{};
        std::size_t head = 0;
        std::size_t tail = 0;
        for (const int target : targets) {
            steps[static_cast<std::size_t>(target)] = 0;
            open[tail++] = target;
        }
        while (head < tail) {
            const int cell = open[head++];
            for (int d = 0; d < 4; ++d) {
                const int next = Neighbour(cell, d);
                if (next < 0 || steps[static_cast<std::size_t>(next)] >= 0) continue;
                const Ground g = field_.ground[static_cast<std::size_t>(next)];
                if (g == Ground::Block || g == Ground::Hurt || g == Ground::Exit) continue;
                steps[static_cast<std::size_t>(next)] = steps[static_cast<std::size_t>(cell)] + 1;
                open[tail++] = next;
            }
        }
        for (int cell = 0; cell < FieldCells; ++cell) {
            if (steps[static_cast<std::size_t>(cell)] >= 0) continue;
            int nearest = std::numeric_limits<int>::max() / 4;
            for (const int target : targets) nearest = std::min(nearest, Manhattan(cell, target));
            steps[static_cast<std::size_t>(cell)] = nearest;
        }
        return steps;
    }

    // The fewest key presses still needed, never too many: when every star
    // counts, the hero must still visit each one left and then the exit, and
    // no such walk is shorter than the least tree that joins them all.
    int StillNeeded(int cell, const Mask& mask) const {
        if (cell < 0) return 0;
        const int toExit = toExit_[static_cast<std::size_t>(cell)];
        if (!allStarsNeeded_ || Has(mask, items_.enoughBit)) return toExit;
        std::array<int, MaxTreeStars> left{};
        std::size_t count = 0;
        for (std::size_t i = 0; i < starItems_.size(); ++i) {
            if (Has(mask, starItems_[i])) continue;
            // With more stars left than the tree takes, the exit alone gives the estimate.
            if (count == left.size()) return toExit;
            left[count++] = static_cast<int>(i);
        }
        // Prim's tree from the hero's cell over the stars left and the exit
        // (the last point, -1). The ways between stars are the same both ways.
        const std::size_t stars = starItems_.size();
        std::array<int, MaxTreeStars + 1> point{};
        std::array<int, MaxTreeStars + 1> best{};  // the shortest way into the tree so far
        std::size_t open = count + 1;              // the points not in the tree are the first `open`
        for (std::size_t p = 0; p < count; ++p) {
            point[p] = left[p];
            best[p] = starWalks_[static_cast<std::size_t>(left[p])][static_cast<std::size_t>(cell)];
        }
        point[count] = -1;
        best[count] = toExit;
        int total = 0;
        while (open > 0) {
            std::size_t next = 0;
            for (std::size_t p = 1; p < open; ++p) {
                if (best[p] < best[next]) next = p;
            }
            total += best[next];
            const int joined = point[next];
            --open;
            point[next] = point[open];
            best[next] = best[open];
            if (joined < 0) {
                for (std::size_t p = 0; p < open; ++p) {
                    best[p] = std::min(best[p], starToExit_[static_cast<std::size_t>(point[p])]);
                }
                continue;
            }
            const int* ways = starPairs_.data() + static_cast<std::size_t>(joined) * stars;
            for (std::size_t p = 0; p < open; ++p) {
                const int way = point[p] < 0 ? starToExit_[static_cast<std::size_t>(joined)]
                                             : ways[static_cast<std::size_t>(point[p])];
                best[p] = std::min(best[p], way);
            }
        }
        return std::max(total, toExit);
    }

    bool Passable(int cell, const Mask& mask) const {
        switch (field_.ground[static_cast<std::size_t>(cell)]) {
            case Ground::Floor:
            case Ground::Star:  // stepping onto an item only ever helps
            case Ground::Key:
                return true;
            case Ground::Door:
            case Ground::Barrier:
                return Has(mask, items_.itemAt[static_cast<std::size_t>(cell)]);
            case Ground::Block:
            case Ground::Hurt:
            case Ground::Exit:
                break;
        }
        return false;
    }

    // The key presses needed to stand on every cell from `from` (-1: not at
    // all), and by which press each cell is first reached.
    void Walk(int from, const Mask& mask, std::vector<std::int16_t>& dist, std::vector<int>* via) const {
        std::fill(dist.begin(), dist.end(), static_cast<std::int16_t>(-1));
        std::array<int, FieldCells> open{};
        std::size_t head = 0;
        std::size_t tail = 0;
        dist[static_cast<std::size_t>(from)] = 0;
        open[tail++] = from;
        while (head < tail) {
            const int cell = open[head++];
            for (int d = 0; d < 4; ++d) {
                const int next = Neighbour(cell, d);
                if (next < 0 || dist[static_cast<std::size_t>(next)] >= 0 || !Passable(next, mask)) continue;
                dist[static_cast<std::size_t>(next)] =
                    static_cast<std::int16_t>(dist[static_cast<std::size_t>(cell)] + 1);
                if (via != nullptr) (*via)[static_cast<std::size_t>(next)] = d;
                open[tail++] = next;
            }
        }
    }

    // The key presses needed to stand on the cells a situation asks about
    // (`distanceAt_`), the free floor walked a whole row of cells at a time.
    void WalkRows(int from, const Mask& mask) {
        // Row r of the map is entry r + 1: the entries before and after it stay empty.
        std::array<std::uint64_t, Rows + 2> open{};  // the cells that can be entered and are not reached yet
        std::array<std::uint64_t, Rows + 2> edge{};  // the cells reached at the last step
        for (int row = 0; row < Rows; ++row)
            open[static_cast<std::size_t>(row + 1)] = passable_[static_cast<std::size_t>(row)];
        for (std::size_t w = 0; w < mask.size(); ++w) {
            for (std::uint64_t bits = mask[w] & items_.terrain[w]; bits != 0; bits &= bits - 1) {
                const int cell = items_.cellOf[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
                open[static_cast<std::size_t>(cell / Columns + 1)] |= std::uint64_t{1} << (cell % Columns);
            }
        }
        for (int row = 0; row < Rows; ++row) {
            for (std::uint64_t bits = distanceAt_[static_cast<std::size_t>(row)]; bits != 0;
                 bits &= bits - 1) {
                steps_[static_cast<std::size_t>(row * Columns + std::countr_zero(bits))] = -1;
            }
        }
        const int fromRow = from / Columns + 1;
        edge[static_cast<std::size_t>(fromRow)] = std::uint64_t{1} << (from % Columns);
        open[static_cast<std::size_t>(fromRow)] &= ~edge[static_cast<std::size_t>(fromRow)];
        steps_[static_cast<std::size_t>(from)] = 0;
        // The walk ends once every cell asked about that can be entered is reached.
        int unreached = 0;
        for (int row = 0; row < Rows; ++row) {
            unreached += std::popcount(open[static_cast<std::size_t>(row + 1)] &
                                       distanceAt_[static_cast<std::size_t>(row)]);
        }
        int low = fromRow;  // the entries the edge lies in
        int high = fromRow;
        for (std::int16_t step = 1; low <= high && unreached > 0; ++step) {
            const int first = std::max(low - 1, 1);
            const int last = std::min(high + 1, Rows);
            int newLow = Rows + 1;
            int newHigh = 0;
            std::uint64_t above = 0;  // the edge of the row above, as it was
            for (int row = first; row <= last; ++row) {
                const auto r = static_cast<std::size_t>(row);
                const std::uint64_t here = edge[r];
                const std::uint64_t reached = ((here << 1) | (here >> 1) | above | edge[r + 1]) & open[r];
                above = here;
                edge[r] = reached;
                if (reached == 0) continue;
                open[r] &= ~reached;
                newLow = std::min(newLow, row);
                newHigh = row;
                for (std::uint64_t bits = reached & distanceAt_[r - 1]; bits != 0; bits &= bits - 1) {
                    steps_[static_cast<std::size_t>((row - 1) * Columns + std::countr_zero(bits))] = step;
                    --unreached;
                }
            }
            low = newLow;
            high = newHigh;
        }
    }

    // The presses to each item and each exit from `from` with the doors and
    // barriers of `mask` (-1: no way): onto a star or key, next to the rest.
    const std::int16_t* Costs(int from, const Mask& mask) {
        Mask& terrain = terrain_;
        terrain = mask;
        for (std::size_t w = 0; w < terrain.size(); ++w) terrain[w] &= items_.terrain[w];
        const std::uint64_t key = static_cast<std::uint64_t>(terrains_.Intern(terrain)) * FieldCells +
                                  static_cast<std::uint64_t>(from);
        const auto found = costSlots_.find(key);
        if (found != costSlots_.end()) return costs_.data() + found->second;
        if (costs_.size() + costsStride_ > MaxCachedCosts) {
            costs_.clear();
            costSlots_.clear();
        }
        const std::size_t at = costs_.size();
        costs_.resize(at + costsStride_);
        WalkRows(from, mask);
        std::int16_t* costs = costs_.data() + at;
        for (std::size_t item = 0; item < items_.cellOf.size(); ++item) {
            const int cell = items_.cellOf[item];
            const Ground kind = items_.kindOf[item];
            costs[item] = kind == Ground::Star || kind == Ground::Key ? steps_[static_cast<std::size_t>(cell)]
                                                                      : SideSteps(cell);
        }
        for (std::size_t e = 0; e < items_.exits.size(); ++e) {
            costs[items_.cellOf.size() + e] = SideSteps(items_.exits[e]);
        }
        costSlots_.emplace(key, at);
        return costs;
    }

    // The fewest presses of the last walk to stand next to `cell`, or -1.
    std::int16_t SideSteps(int cell) const {
        std::int16_t best = -1;
        for (int d = 0; d < 4; ++d) {
            const int side = Neighbour(cell, d);
            if (side < 0) continue;
            const std::int16_t steps = steps_[static_cast<std::size_t>(side)];
            if (steps >= 0 && (best < 0 || steps < best)) best = steps;
        }
        return best;
    }

    // The fewest presses to stand next to `cell` and press into it, and from where.
    static std::pair<int, int> BestSide(const std::vector<std::int16_t>& dist, int cell) {
        int best = -1;
        int from = -1;
        for (int d = 0; d < 4; ++d) {
            const int side = Neighbour(cell, d);
            if (side < 0) continue;
            const int cost = dist[static_cast<std::size_t>(side)];
            if (cost >= 0 && (best < 0 || cost < best)) {
                best = cost;
                from = side;
            }
        }
        return {best, from};
    }

    void Expand(int index, RunResult& result) {
        const Node node = nodes_[static_cast<std::size_t>(index)];
        ItemsOf(index, expanded_);
        const Mask& mask = expanded_;
        const std::int16_t* costs = Costs(node.cell, mask);
        const bool enough = Has(mask, items_.enoughBit);
        const int stars = StarsHeld(mask);
        const int keysTaken = CountIn(mask, items_.keys);
        const int keysHeld = keysTaken - CountIn(mask, items_.doors);
        result.maxStars = std::max(result.maxStars, stars);
        result.maxKeys = std::max(result.maxKeys, keysTaken);

        for (std::size_t item = 0; item < items_.cellOf.size(); ++item) {
            const int bit = static_cast<int>(item);
            if (Has(mask, bit)) continue;
            const int cost = costs[item];
            if (cost < 0) continue;
            const int cell = items_.cellOf[item];
            const Ground kind = items_.kindOf[item];
            if (kind == Ground::Star && enough) continue;
            if (kind == Ground::Door && keysHeld <= 0) continue;
            Mask& next = next_;
            next = mask;
            Take(next, cell, stars);
            // A barrier is broken only to walk through it, so the hero may as well
            // break it when it comes to pass and step in at once: a barrier broken
            // early and passed later costs the same presses.
            const int presses = kind == Ground::Door ? 1 : kind == Ground::Barrier ? 2 : 0;
            Offer(index, node.cost + cost + presses, cell, next, -1);
        }
        for (std::size_t e = 0; e < items_.exits.size(); ++e) {
            const int cost = costs[items_.cellOf.size() + e];
            if (cost < 0) continue;
            result.exitTouched = true;
            if (enough) Offer(index, node.cost + cost + 1, -1, mask, items_.exits[e]);
        }
    }

    // Makes room for every situation and queue entry up to the bound, once
    // the search has grown past a few thousand.
    void MakeRoom() {
        if (nodes_.size() == RoomAtOnceFrom) {
            const std::size_t room = maxStates_ + items_.cellOf.size() + items_.exits.size() + 2;
            nodes_.reserve(room);
            index_.Reserve(room, [this](std::uint32_t n) { return nodes_[n].fingerprint; });
        }
        if (heap_.size() == RoomAtOnceFrom) heap_.reserve(maxStates_ + maxStates_ / 4 + RoomAtOnceFrom);
    }

    void Offer(int parent, int cost, int cell, const Mask& mask, int exit) {
        MakeRoom();
        std::uint32_t found = 0;
        std::uint64_t fingerprint = 0;
        if (cell < 0) {
            found = endNode_;
            if (found == NumberTable::None) endNode_ = static_cast<std::uint32_t>(nodes_.size());
        } else {
            fingerprint = FingerprintOf(mask, cell);
            found = index_.Find(
                fingerprint, [&](std::uint32_t n) { return nodes_[n].fingerprint; },
                [&](std::uint32_t n) {
                    const Node& other = nodes_[n];
                    if (other.fingerprint != fingerprint || other.cell != cell) return false;
                    ItemsOf(static_cast<int>(n), probe_);
                    return probe_ == mask;
                });
            if (found == NumberTable::None) index_.Put(static_cast<std::uint32_t>(nodes_.size()));
        }
        if (found == NumberTable::None) {
            found = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            nodes_.back().stillNeeded = StillNeeded(cell, mask);
        } else {
            const Node& old = nodes_[found];
            if (old.closed || old.cost <= cost) return;
        }
        Node& node = nodes_[found];
        node.fingerprint = fingerprint;
        node.cost = cost;
        node.cell = static_cast<std::int16_t>(cell);
        node.parent = parent;
        if (cell < 0) endExit_ = exit;
        Entry entry;
        entry.node = static_cast<std::int32_t>(found);
        entry.sequence = static_cast<std::uint32_t>(sequence_++);
        const int estimate = cost + node.stillNeeded;
        if (order_ == Order::FewestMoves) {
            entry.order = OrderOf(estimate, -cost);  // of equal estimates, the one further along first
        } else {
            entry.order = OrderOf(cell < 0 ? -1 : field_.starsNeeded - StarsHeld(mask), estimate);
        }
        heap_.push_back(entry);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }

    const PlayField& field_;
    const Items& items_;
    Order order_;
    std::size_t maxStates_;
    Clock::time_point deadline_;
    std::uint32_t sinceClock_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::size_t expansions_ = 0;
    RunResult result_;
    bool allStarsNeeded_ = false;
    Mask start_;                               // the items at the start
    std::vector<int> toExit_;                  // steps to an exit, every door open
    std::vector<int> starItems_;               // when every star counts: their items
    std::vector<std::vector<int>> starWalks_;  // and the steps to each of them
    std::vector<int> starPairs_;               // from star a to star b: starWalks_[b] at a
    std::vector<int> starToExit_;
    MaskStore terrains_;
    std::vector<Node> nodes_;
    NumberTable index_;                          // the situations by their items and the hero's cell
    std::uint32_t endNode_ = NumberTable::None;  // the hero in the exit
    int endExit_ = -1;                           // and the exit it walked into
    Mask expanded_, next_, probe_, terrain_;     // the items of the situation expanded, of the next, ...
    std::vector<std::int16_t> chain_;
    std::vector<Entry> heap_;
    std::uint64_t sequence_ = 0;
    RowBits passable_{};    // the floor, stars and keys
    RowBits distanceAt_{};  // the stars and keys, and the sides of the doors, barriers and exits
    std::array<std::int16_t, FieldCells> steps_{};
    std::size_t costsStride_ = 0;
    std::vector<std::int16_t> costs_;
    std::unordered_map<std::uint64_t, std::size_t> costSlots_;
    std::vector<int> via_;
};

// The cells the hero could reach with every door open and, if asked, walking
// over traps too: what stands in the way when the real search fails.
std::vector<bool> ReachFreely(const PlayField& field, bool doorsOpen, bool hurtOpen) {
    std::vector<bool> reached(FieldCells, false);
    const int start = (field.heroRow - 1) * Columns + (field.heroColumn - 1);
    std::deque<int> open{start};
    reached[static_cast<std::size_t>(start)] = true;
    while (!open.empty()) {
        const int cell = open.front();
        open.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int next = Neighbour(cell, d);
            if (next < 0 || reached[static_cast<std::size_t>(next)]) continue;
            const Ground g = field.ground[static_cast<std::size_t>(next)];
            const bool free = g == Ground::Floor || g == Ground::Star || g == Ground::Key ||
                              g == Ground::Barrier || (doorsOpen && g == Ground::Door) ||
                              (hurtOpen && g == Ground::Hurt);
            if (!free) continue;
            reached[static_cast<std::size_t>(next)] = true;
            open.push_back(next);
        }
    }
    return reached;
}

int StarsIn(const PlayField& field, const std::vector<bool>& reached) {
    int count = 0;
    for (int cell = 0; cell < FieldCells; ++cell) {
        if (reached[static_cast<std::size_t>(cell)] &&
            field.ground[static_cast<std::size_t>(cell)] == Ground::Star) {
            ++count;
        }
    }
    return count;
}

bool ExitNextTo(const std::vector<bool>& reached, const Items& items) {
    for (const int exit : items.exits) {
        for (int d = 0; d < 4; ++d) {
            const int side = Neighbour(exit, d);
            if (side >= 0 && reached[static_cast<std::size_t>(side)]) return true;
        }
    }
    return false;
}

// The fewest doors on a way from the hero's start to each cell, the cell's own
// door counted; -1 where no way leads (walls and traps stop it, barriers break).
std::vector<int> FewestDoors(const PlayField& field) {
    std::vector<int> doors(FieldCells, -1);
    const int start = (field.heroRow - 1) * Columns + (field.heroColumn - 1);
    std::deque<int> open{start};
    doors[static_cast<std::size_t>(start)] = 0;
    while (!open.empty()) {
        const int cell = open.front();
        open.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int next = Neighbour(cell, d);
            if (next < 0) continue;
            const Ground g = field.ground[static_cast<std::size_t>(next)];
            if (g != Ground::Floor && g != Ground::Star && g != Ground::Key && g != Ground::Barrier &&
                g != Ground::Door) {
                continue;
            }
            const int cost = doors[static_cast<std::size_t>(cell)] + (g == Ground::Door ? 1 : 0);
            int& known = doors[static_cast<std::size_t>(next)];
            if (known >= 0 && known <= cost) continue;
            known = cost;
            if (g == Ground::Door) {
                open.push_back(next);
            } else {
                open.push_front(next);
            }
        }
    }
    return doors;
}

// The fewest doors on any way from the start to a cell next to an exit.
int DoorsToExit(const PlayField& field, const Items& items) {
    const std::vector<int> doors = FewestDoors(field);
    int best = -1;
    for (const int exit : items.exits) {
        for (int d = 0; d < 4; ++d) {
            const int side = Neighbour(exit, d);
            if (side < 0) continue;
            const int cost = doors[static_cast<std::size_t>(side)];
            if (cost >= 0 && (best < 0 || cost < best)) best = cost;
        }
    }
    return best;
}

// The cells the hero can ever stand on, at most, and the keys on them: traps
// are walls, barriers break, and a door opens on every way that passes no
// more doors than there are keys on the cells so reached (each door uses a
// key up, so a way through more doors than keys picked up is never walked).
std::vector<bool> ReachAtMost(const PlayField& field, int& keys) {
    const std::vector<int> doors = FewestDoors(field);
    // The keys on the cells reached through at most as many doors, until no more come in reach.
    keys = 0;
    for (;;) {
        int found = 0;
        for (int cell = 0; cell < FieldCells; ++cell) {
            const int through = doors[static_cast<std::size_t>(cell)];
            if (through >= 0 && through <= keys &&
                field.ground[static_cast<std::size_t>(cell)] == Ground::Key)
                ++found;
        }
        if (found == keys) break;
        keys = found;
    }
    std::vector<bool> reached(FieldCells, false);
    for (int cell = 0; cell < FieldCells; ++cell) {
        const int through = doors[static_cast<std::size_t>(cell)];
        reached[static_cast<std::size_t>(cell)] = through >= 0 && through <= keys;
    }
    return reached;
}

// "row 3, column 7": a cell of the map as a level maker finds it.
std::string CellText(int cell) {
    return "row " + std::to_string(cell / Columns + 1) + ", column " + std::to_string(cell % Columns + 1);
}

// The first star, in reading order, that lies where `in` says and not where
// `out` says, named; it becomes the cause's cell unless one is known.
std::string StarAmong(const PlayField& field, const std::vector<bool>& in, const std::vector<bool>* out,
                      int count, int& causeCell) {
    for (int cell = 0; cell < FieldCells; ++cell) {
        if (field.ground[static_cast<std::size_t>(cell)] != Ground::Star ||
            !in[static_cast<std::size_t>(cell)])
            continue;
        if (out != nullptr && (*out)[static_cast<std::size_t>(cell)]) continue;
        if (causeCell < 0) causeCell = cell;
        return (count == 1 ? ", at " : ", the first at ") + CellText(cell);
    }
    return {};
}

std::string KeysText(int keys) {
    if (keys == 0) return "no key";
    if (keys == 1) return "only one key";
    return "only " + std::to_string(keys) + " keys";
}

// Why no route exists, once every situation has been tried or once the
// cells in reach at most (`ReachAtMost`) show that none can: the cells to
// mend are named.
std::string Diagnose(const PlayField& field, const Items& items, const RunResult& run,
                     const std::vector<bool>& atMost, int& causeCell) {
    causeCell = -1;
    const std::vector<bool> withDoors = ReachFreely(field, true, false);
    const std::vector<bool> withTraps = ReachFreely(field, true, true);
    std::vector<bool> everywhere(FieldCells, true);
    if (run.maxStars < field.starsNeeded) {
        const int needed = field.starsNeeded;
        std::string text = run.maxStars == 0
                               ? "none of the " + std::to_string(needed) + " required stars can be reached"
                               : "only " + std::to_string(run.maxStars) + " of the " +
                                     std::to_string(needed) + " required stars can be reached";
        const int doorStars = StarsIn(field, withDoors);
        const int trapStars = StarsIn(field, withTraps);
        std::vector<std::string> causes;
        auto more = [](int count, const char* one, const char* many) {
            return std::to_string(count) + " more " + (count == 1 ? one : many);
        };
        if (doorStars > run.maxStars) {
            const int count = doorStars - run.maxStars;
            causes.push_back(more(count, "lies", "lie") +
                             " behind doors that the keys within reach do not open" +
                             StarAmong(field, withDoors, &atMost, count, causeCell));
        }
        if (trapStars > doorStars) {
            const int count = trapStars - doorStars;
            causes.push_back(more(count, "is", "are") + " cut off by traps" +
                             StarAmong(field, withTraps, &withDoors, count, causeCell));
        }
        if (items.starCount > trapStars) {
            const int count = items.starCount - trapStars;
            causes.push_back(more(count, "is", "are") + " walled off" +
                             StarAmong(field, everywhere, &withTraps, count, causeCell));
        }
        for (std::size_t i = 0; i < causes.size(); ++i) text += (i == 0 ? ": " : "; ") + causes[i];
        return text;
    }
    if (!run.exitTouched) {
        causeCell = items.exits.front();
        const std::string at = " (the exit at " + CellText(causeCell) + ")";
        if (ExitNextTo(withDoors, items)) {
            const int doors = DoorsToExit(field, items);
            const std::string behind = doors == 1 ? "a door" : std::to_string(doors) + " doors";
            if (run.maxKeys < doors) {
                return "the exit cannot be reached: it lies behind " + behind + ", and " +
                       KeysText(run.maxKeys) + " can be reached" + at;
            }
            return "the exit cannot be reached: it lies behind " + behind + ", and the " +
                   Counted(run.maxKeys, "key") + " within reach are used up on the way" + at;
        }
        if (ExitNextTo(withTraps, items)) {
            return "the exit cannot be reached: traps cut it off from the hero's start" + at;
        }
        return "the exit cannot be reached: it is walled off from the hero's start" + at;
    }
    return "the required stars and the exit cannot both be reached: the keys within reach do not open the "
           "way "
           "to both";
}

// A verdict that needs no search, if there is one: no exit, too few stars,
// or (unless told otherwise) a required star or the exit out of reach.
bool VerdictBeforeSearch(const PlayField& field, const Items& items, const SearchLimits& limits,
                         std::vector<bool>& atMost, SearchOutcome& outcome) {
    int keysAtMost = 0;
    atMost = ReachAtMost(field, keysAtMost);
    if (items.exits.empty()) {
        outcome.verdict = Verdict::NotSolvable;
        outcome.reason = "the map has no exit";
        return true;
    }
    if (field.starsNeeded > items.starCount) {
        outcome.verdict = Verdict::NotSolvable;
        outcome.reason =
            "the exit never opens: " + std::to_string(field.starsNeeded) +
            " stars are required and the map holds " +
            (items.starCount == 0 ? std::string("none") : "only " + std::to_string(items.starCount)) +
            " that can be collected";
        return true;
    }
    if (!limits.reachFirst) return false;
    // Where the cells in reach hold too few stars or no side of an exit, no search is needed.
    RunResult bound;
    bound.maxStars = StarsIn(field, atMost);
    bound.maxKeys = keysAtMost;
    bound.exitTouched = ExitNextTo(atMost, items);
    if (bound.maxStars >= field.starsNeeded && bound.exitTouched) return false;
    outcome.verdict = Verdict::NotSolvable;
    outcome.reason = Diagnose(field, items, bound, atMost, outcome.causeCell);
    return true;
}

}  // namespace

SearchOutcome SearchRoute(const PlayField& field, const SearchLimits& limits) {
    SearchOutcome outcome;
    const Items items(field);
    std::vector<bool> atMost;
    if (VerdictBeforeSearch(field, items, limits, atMost, outcome)) return outcome;
    RunResult run;
    {
        // Gone before the quick search starts, which may need as much room.
        RouteSearch exact(field, items, Order::FewestMoves, limits.maxStates, limits.giveUpAt);
        run = exact.Run();
        outcome.states = exact.States();
        if (run.goalNode >= 0) outcome.legs = exact.Legs(run.goalNode);
    }
    if (run.goalNode >= 0) {
        outcome.verdict = Verdict::Solvable;
    } else if (!run.stopped) {
        outcome.verdict = Verdict::NotSolvable;
        outcome.reason = Diagnose(field, items, run, atMost, outcome.causeCell);
        return outcome;
    } else {
        const std::string bound =
            run.outOfTime ? limits.giveUpText : "at " + std::to_string(limits.maxStates) + " situations";
        RouteSearch quick(field, items, Order::StarsFirst, limits.maxStates, limits.giveUpAt);
        const RunResult quickRun = quick.Run();
        outcome.states += quick.States();
        if (quickRun.goalNode >= 0) {
            outcome.verdict = Verdict::RouteFound;
            outcome.legs = quick.Legs(quickRun.goalNode);
            outcome.reason = "the search for the fewest moves stopped " + bound;
        } else if (!quickRun.stopped) {
            outcome.verdict = Verdict::NotSolvable;
            outcome.reason = Diagnose(field, items, quickRun, atMost, outcome.causeCell);
            return outcome;
        } else {
            outcome.verdict = Verdict::Unknown;
            outcome.reason = "the search stopped " + (quickRun.outOfTime ? limits.giveUpText : bound) +
                             " without finding a route";
            return outcome;
        }
    }
    for (const RouteLeg& leg : outcome.legs) outcome.moves += static_cast<int>(leg.keys.size());
    return outcome;
}

// The quick search's first look, before the search for the fewest moves:
// enough to find a route on most levels.
constexpr std::size_t QuickLookSituations = 4096;

struct SteppedRouteSearch::State {
    enum class Phase { QuickLook, Fewest, QuickRest, Done };

    State(const PlayField& theField, const SearchLimits& theLimits)
        : field(theField), items(field), limits(theLimits) {}

    PlayField field;
    Items items;
    SearchLimits limits;
    std::vector<bool> atMost;
    SearchOutcome outcome;
    Phase phase = Phase::QuickLook;
    std::unique_ptr<RouteSearch> quick;
    std::unique_ptr<RouteSearch> exact;
    std::size_t quickSpent = 0;
    std::size_t exactSpent = 0;
    std::vector<RouteLeg> quickLegs;  // the quick search's route, once found
    int quickMoves = -1;
    std::string bound;  // which bound stopped the search for the fewest moves

    // Steps `search` on by at most `situations`, counting them.
    static bool StepOn(RouteSearch& search, std::size_t situations, std::size_t& spent) {
        const std::size_t before = search.Expanded();
        const bool finished = search.Step(situations);
        spent += search.Expanded() - before;
        return finished;
    }

    void NoteQuickRoute() {
        quickLegs = quick->Legs(quick->Result().goalNode);
        quickMoves = 0;
        for (const RouteLeg& leg : quickLegs) quickMoves += static_cast<int>(leg.keys.size());
    }

    void End(Verdict verdict, std::vector<RouteLeg> legs, std::string reason) {
        outcome.verdict = verdict;
        outcome.legs = std::move(legs);
        outcome.reason = std::move(reason);
        outcome.states = (quick ? quick->States() : 0) + (exact ? exact->States() : 0);
        outcome.moves = 0;
        for (const RouteLeg& leg : outcome.legs) outcome.moves += static_cast<int>(leg.keys.size());
        phase = Phase::Done;
        quick.reset();
        exact.reset();
    }

    // Every situation has been tried by `search`: no route.
    void Exhausted(const RouteSearch& search) {
        int cause = -1;
        std::string reason = Diagnose(field, items, search.Result(), atMost, cause);
        End(Verdict::NotSolvable, {}, std::move(reason));
        outcome.causeCell = cause;
    }

    void Advance(std::size_t situations) {
        switch (phase) {
            case Phase::QuickLook: {
                const std::size_t slice =
                    std::min(situations, QuickLookSituations - std::min(quickSpent, QuickLookSituations));
                if (StepOn(*quick, slice, quickSpent)) {
                    const RunResult& run = quick->Result();
                    if (run.goalNode >= 0) {
                        NoteQuickRoute();
                    } else if (!run.stopped) {
                        Exhausted(*quick);
                        return;
                    }
                    phase = Phase::Fewest;
                } else if (quickSpent >= QuickLookSituations) {
                    phase = Phase::Fewest;
                }
                return;
            }
            case Phase::Fewest: {
                if (!exact)
                    exact = std::make_unique<RouteSearch>(field, items, Order::FewestMoves, limits.maxStates,
                                                          limits.giveUpAt);
                if (!StepOn(*exact, situations, exactSpent)) return;
                const RunResult& run = exact->Result();
                if (run.goalNode >= 0) {
                    End(Verdict::Solvable, exact->Legs(run.goalNode), {});
                    return;
                }
                if (!run.stopped) {
                    Exhausted(*exact);
                    return;
                }
                bound = run.outOfTime ? limits.giveUpText
                                      : "at " + std::to_string(limits.maxStates) + " situations";
                phase = Phase::QuickRest;
                return;
            }
            case Phase::QuickRest: {
                if (quickMoves < 0 && !quick->Step(0)) {
                    if (!StepOn(*quick, situations, quickSpent)) return;
                }
                const RunResult& run = quick->Result();
                if (run.goalNode >= 0) {
                    if (quickMoves < 0) NoteQuickRoute();
                    End(Verdict::RouteFound, quickLegs, "the search for the fewest moves stopped " + bound);
                } else if (!run.stopped) {
                    Exhausted(*quick);
                } else {
                    End(Verdict::Unknown, {},
                        "the search stopped " + (run.outOfTime ? limits.giveUpText : bound) +
                            " without finding a route");
                }
                return;
            }
            case Phase::Done:
                return;
        }
    }
};

SteppedRouteSearch::SteppedRouteSearch(const PlayField& field, const SearchLimits& limits)
    : state_(std::make_unique<State>(field, limits)) {
    State& state = *state_;
    if (VerdictBeforeSearch(state.field, state.items, state.limits, state.atMost, state.outcome)) {
        state.phase = State::Phase::Done;
        return;
    }
    state.quick = std::make_unique<RouteSearch>(state.field, state.items, Order::StarsFirst,
                                                state.limits.maxStates, state.limits.giveUpAt);
}

SteppedRouteSearch::~SteppedRouteSearch() = default;

bool SteppedRouteSearch::Advance(std::size_t situations) {
    // A slice may end a phase early; the next phase starts in the next slice.
    state_->Advance(std::max<std::size_t>(situations, 1));
    return Done();
}

bool SteppedRouteSearch::Done() const { return state_->phase == State::Phase::Done; }

std::size_t SteppedRouteSearch::Spent() const { return state_->quickSpent + state_->exactSpent; }

int SteppedRouteSearch::MovesKnown() const {
    if (Done()) return state_->outcome.legs.empty() ? -1 : state_->outcome.moves;
    return state_->quickMoves;
}

const std::vector<RouteLeg>& SteppedRouteSearch::RouteKnown() const {
    return Done() ? state_->outcome.legs : state_->quickLegs;
}

const SearchOutcome& SteppedRouteSearch::Outcome() const { return state_->outcome; }

}  // namespace checker
