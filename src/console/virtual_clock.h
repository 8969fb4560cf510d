#pragma once
// The rules of the virtual clock, in one place for every run on it: the
// headless host, the window's recorded and replayed runs, the level checker's
// plays and the tests. Every clock reading and keyboard poll moves the clock on
// 1 ms once the console has its answer; a run whose time of day is not given
// starts at noon; and a waiting loop's idle passes may be moved over as long as
// nothing they would see could differ. Values and arithmetic only.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/host.h"

namespace console {

// How far the clock moves on at every clock reading and keyboard poll.
constexpr std::int64_t VirtualNsPerCall = 1'000'000;
// 12:00:00.00, the start of a run whose time of day is not given.
constexpr std::int32_t NoonHundredths = 12 * 60 * 60 * 100;
// No moment of the host's own falls due.
constexpr std::int64_t NothingDueNs = std::numeric_limits<std::int64_t>::max();

// How many whole idle passes (SkipIdlePasses) a virtual clock at `nowNs` may
// move over: every pass moved over ends before `dueNs`, the host's next moment
// of its own (a command of a key script; NothingDueNs: none), since a pass's
// last call brings the clock to the pass's end and a moment is met once the
// clock has reached it; and every clock reading among them still gives the
// value the passes need. 0 when none may be.
constexpr std::int64_t IdlePassesToSkip(const IdlePasses& passes, std::int64_t nowNs, std::int64_t dueNs) {
    if (passes.callsPerPass <= 0) return 0;
    const std::int64_t passNs = passes.callsPerPass * VirtualNsPerCall;
    std::int64_t count = (NothingDueNs - nowNs) / passNs;
    if (dueNs != NothingDueNs) {
        if (dueNs - nowNs <= passNs) return 0;
        count = (dueNs - nowNs - 1) / passNs;
    }
    if (passes.lastReadingCall >= 0) {
        // The pass that follows reads the clock last at this moment, each later one a pass later.
        const std::int64_t firstReadingNs = nowNs + passes.lastReadingCall * VirtualNsPerCall;
        if (firstReadingNs >= passes.readingHoldsUntilNs) return 0;
        count = std::min(count, (passes.readingHoldsUntilNs - firstReadingNs - 1) / passNs + 1);
    }
    return count;
}

// The clock time those passes take.
constexpr std::int64_t IdlePassesNs(const IdlePasses& passes, std::int64_t count) {
    return count * passes.callsPerPass * VirtualNsPerCall;
}

}  // namespace console
