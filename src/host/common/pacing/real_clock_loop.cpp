/*
 * Drives a device through the game's calls on the real clock. AfterCall takes input, shows a due
 * frame and rests once the pacer finds the game quiet; WaitUntil repeats those turns until a
 * moment or a press. Both end by telling the pacer where the console stands, which the next
 * AfterCall compares against.
 */
#include "host/common/pacing/real_clock_loop.h"

#include <algorithm>

namespace host::common::inline pacing {

void RealClockLoop::Pump(console::Console& console, std::int64_t nowNs) {
    device_.PumpInput(console);
    lastPumpNs_ = nowNs;
}

bool RealClockLoop::Sleep(console::Console& console, std::int64_t deadlineNs, SleepPrecision precision) {
    const bool woken = device_.SleepUntil(console, deadlineNs, precision);
    lastSleepNs_ = device_.ClockNs();
    // A sleep ended by input has already taken it, so it counts as a pump.
    if (woken) lastPumpNs_ = lastSleepNs_;
    return woken;
}

void RealClockLoop::Rest(console::Console& console) {
    const std::int64_t now = device_.ClockNs();
    std::int64_t deadline = std::min(pacer_.RestDeadlineNs(now), device_.OwnDeadlineNs());
    if (device_.PresentPending(console)) deadline = std::min(deadline, device_.NextPresentNs());
    // A sleep may end early without input; only input or the deadline ends the rest.
    while (device_.ClockNs() < deadline) {
        if (Sleep(console, deadline, SleepPrecision::Loose)) break;
    }
    pacer_.Rested();
    device_.MaybePresent(console, device_.ClockNs());
}

void RealClockLoop::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    // Asked before Pump, which may type keys and so change the counts being compared.
    const bool unchanged = pacer_.Unchanged(console);
    const std::int64_t now = device_.ClockNs();
    if (now - lastPumpNs_ >= timings_.pumpIntervalNs) Pump(console, now);
    device_.MaybePresent(console, now);
    device_.Tend(console, now);
    if (pacer_.RestDue(console, unchanged, call, idle, now)) {
        Rest(console);
    } else if (timings_.busySleepIntervalNs > 0 &&
               device_.ClockNs() - lastSleepNs_ >= timings_.busySleepIntervalNs) {
        // The deadline 0 is already past: the device gets control for a moment, not a real sleep.
        Sleep(console, 0, SleepPrecision::Loose);
    }
    pacer_.Remember(console);
}

void RealClockLoop::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    // Counted before the first pump, so a press taken by that pump ends the wait too.
    const std::uint64_t presses = console.PressCount();
    for (;;) {
        Pump(console, device_.ClockNs());
        const std::int64_t now = device_.ClockNs();
        // A frame is not worth ending a wait late for: close to the end it
        // waits for the next call.
        const bool endNear = ns - now < timings_.presentMarginNs;
        if (!endNear) device_.MaybePresent(console, now);
        device_.Tend(console, now);
        if (end == console::WaitEnd::AtTimeOrPress && console.PressCount() != presses) break;
        // The clock is read again because showing a frame and tending take time.
        if (device_.ClockNs() >= ns) break;
        std::int64_t deadline =
            std::min({ns, device_.ClockNs() + RestPacer::LongestRestNs, device_.OwnDeadlineNs()});
        if (!endNear && device_.PresentPending(console))
            deadline = std::min(deadline, device_.NextPresentNs());
        // The game's waits are timed to the tones: one that ended late would
        // leave a gap before the next tone.
        Sleep(console, deadline, SleepPrecision::ToTheMoment);
    }
    // Presses taken during the wait are counted here, so the next AfterCall does not see them as a
    // change.
    pacer_.Remember(console);
}

}  // namespace host::common::pacing
