#include "host/common/pacing/rest_pacer.h"

#include <algorithm>
#include <limits>

namespace host::common::inline pacing {

bool RestPacer::RestDue(const console::Console& console, bool unchanged, console::HostCall call, bool idle,
                        std::int64_t nowNs) {
    bool quiet = unchanged && console.PressCount() == pressesAtLastCall_;
    if (call == console::HostCall::ClockRead) {
        clockReadSinceRest_ = true;
        // Rest only once the game has seen the reading of this clock tick:
        // the first reading of a new tick goes back at once.
        const std::int64_t tick = console::Console::TicksAt(nowNs);
        quiet = quiet && tick == lastClockReadTick_;
        lastClockReadTick_ = tick;
    } else {
        quiet = quiet && idle;
    }
    quietCalls_ = quiet ? quietCalls_ + 1 : 0;
    // Something happened: what the loop said of its passes is past.
    if (!unchanged) passesHoldUntilNs_ = 0;
    if (quietCalls_ < QuietCallsBeforeRest) return false;
    quietCalls_ = 0;
    return true;
}

std::int64_t RestPacer::RestDeadlineNs(std::int64_t nowNs) const {
    const std::int64_t longest = nowNs + LongestRestNs;
    if (!clockReadSinceRest_) return longest;
    const std::int64_t nextTickNs = console::Console::TickStartNs(console::Console::TicksAt(nowNs) + 1);
    if (passesHoldUntilNs_ <= nextTickNs) return std::min(longest, nextTickNs);
    // Passes that read no clock hold until input comes; a loop that named a
    // later moment (the menu, its panel's deadline) is left alone until then.
    if (passesHoldUntilNs_ == std::numeric_limits<std::int64_t>::max()) return longest;
    return std::min(passesHoldUntilNs_, nowNs + LongestNamedRestNs);
}

}  // namespace host::common::pacing
