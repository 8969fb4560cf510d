#pragma once
// When a host on the real clock may rest while the game waits, and until
// when: the window, the terminal and the page share it. The game waits by
// making the same calls again (a poll with no key, a clock reading in the same
// tick); after a few such quiet calls the host rests. A game that reads its
// clock rests until the next clock tick begins, since its readings are then
// the same as if it had read the clock all along, or until the later moment
// its waiting loop said its passes stay the same until (SkipIdlePasses); one
// that only polls for a key rests until the key comes or the longest rest is
// over. Reads the console's counts; waits for nothing.

#include <cstdint>

#include "console/console.h"
#include "console/host.h"

namespace host::common::inline pacing {

class RestPacer {
public:
    // The longest rest of a game that only polls for a key. It has nothing to
    // do until one comes, and every host's sleep ends at its next input, so
    // this only bounds how long a host goes without looking round.
    static constexpr std::int64_t LongestRestNs = 5'000'000'000;
    // The longest rest until a moment a waiting loop named.
    static constexpr std::int64_t LongestNamedRestNs = 60'000'000'000;

    // At the start of a host's AfterCall, before it takes input: whether the
    // game has changed nothing since its last call.
    bool Unchanged(const console::Console& console) const {
        return console.ScreenVersion() == versionAtLastCall_ && console.PressCount() == pressesAtLastCall_;
    }

    // After the host's own work in AfterCall (`unchanged` from Unchanged):
    // whether the host should rest now. Forgets the passes' deadline when
    // something changed.
    bool RestDue(const console::Console& console, bool unchanged, console::HostCall call, bool idle,
                 std::int64_t nowNs);

    // The end of a rest begun at `nowNs`, before the host's own deadlines
    // (a frame, a key's escape sequence) are taken into account.
    std::int64_t RestDeadlineNs(std::int64_t nowNs) const;

    // A rest is over: the next one waits for the game's next clock reading.
    void Rested() {
        clockReadSinceRest_ = false;
        passesHoldUntilNs_ = 0;
    }

    // What a waiting loop said of its passes (SkipIdlePasses).
    void NotePasses(const console::IdlePasses& passes) { passesHoldUntilNs_ = passes.outcomeHoldsUntilNs; }

    // At the end of each of the host's calls: where the game is now.
    void Remember(const console::Console& console) {
        versionAtLastCall_ = console.ScreenVersion();
        pressesAtLastCall_ = console.PressCount();
    }

private:
    // Rest after this many quiet calls in a row.
    static constexpr int QuietCallsBeforeRest = 2;

    std::uint64_t versionAtLastCall_ = 0;
    std::uint64_t pressesAtLastCall_ = 0;
    std::int64_t lastClockReadTick_ = -1;
    int quietCalls_ = 0;
    bool clockReadSinceRest_ = false;
    std::int64_t passesHoldUntilNs_ = 0;  // 0: no deadline past the next clock tick
};

}  // namespace host::common::pacing
