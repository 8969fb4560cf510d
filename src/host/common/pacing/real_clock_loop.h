#pragma once
// The one loop of a host on the real clock: the window, the terminal and the
// page each fill its hooks with their device's own code (take the input that
// came, show the screen, sleep until a moment or the next event) and hand it
// the seam's three pacing calls. The loop decides when input is looked at,
// when a frame is shown, when the host rests and until when (RestPacer), and
// how a wait the game times its tones by is made. Reads the console's counts
// and the host's clock; touches no device itself.

#include <cstdint>
#include <limits>

#include "console/console.h"
#include "console/host.h"
#include "host/common/pacing/rest_pacer.h"

namespace host::common::inline pacing {

constexpr std::int64_t NsPerMs = 1'000'000;
constexpr std::int64_t NoDeadlineNs = std::numeric_limits<std::int64_t>::max();

// How closely a sleep keeps its deadline: a rest may end a millisecond or two
// late and wakes once; a wait the game times its tones by ends on time.
enum class SleepPrecision { Loose, ToTheMoment };

// What a host on the real clock fills in: its device's side of the loop.
class RealClockDevice {
public:
    virtual ~RealClockDevice() = default;
    // The run's clock: the host's NowNs.
    virtual std::int64_t ClockNs() = 0;
    // Takes the input that came and types its keys (Console::TypeKey, NotePress).
    virtual void PumpInput(console::Console& console) = 0;
    // Whether the screen changed since it was last shown (or was never shown).
    virtual bool PresentPending(const console::Console& console) const = 0;
    // The first moment the next frame may be shown.
    virtual std::int64_t NextPresentNs() const = 0;
    // Shows the screen when it changed and a frame is due at `nowNs`.
    virtual void MaybePresent(console::Console& console, std::int64_t nowNs) = 0;
    // The host's own work at every turn of the loop (a recording kept up to
    // the clock, a device started late).
    virtual void Tend(console::Console&, std::int64_t) {}
    // The earliest moment of the host's own at which it must look at its
    // input again (a key's escape sequence ends); NoDeadlineNs: none.
    virtual std::int64_t OwnDeadlineNs() const { return NoDeadlineNs; }
    // Sleeps until `deadlineNs` or the next input, whichever comes first;
    // true when input came (and was taken). A deadline already past returns
    // at once, but for a host whose device only works while it sleeps (the
    // page), which gives it control for a moment.
    virtual bool SleepUntil(console::Console& console, std::int64_t deadlineNs, SleepPrecision precision) = 0;
};

// The loop's figures a host may set.
struct LoopTimings {
    // Input is looked at no more often than this while the game is busy.
    std::int64_t pumpIntervalNs = NsPerMs;
    // No frame is shown this close to the end of a wait (the next tone would
    // start after a gap).
    std::int64_t presentMarginNs = 0;
    // A busy game sleeps for a moment this often, so that a device that works
    // only while the host sleeps still draws and takes keys; 0: never.
    std::int64_t busySleepIntervalNs = 0;
};

class RealClockLoop {
public:
    RealClockLoop(RealClockDevice& device, LoopTimings timings)
        : device_(device), timings_(timings), lastPumpNs_(-timings.pumpIntervalNs) {}

    // The seam's calls (console/host.h), made on the real clock.
    void AfterCall(console::Console& console, console::HostCall call, bool idle);
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end);
    // On the real clock the passes run: they are how the game waits. Where
    // they stay the same until a moment, the rest after them lasts until it.
    void SkipIdlePasses(const console::IdlePasses& passes) { pacer_.NotePasses(passes); }

private:
    // The game found nothing to do: nothing can change for it before its
    // clock steps on (when it reads the clock), input comes or a frame or a
    // moment of the host's own is due, so sleep until then.
    void Rest(console::Console& console);
    bool Sleep(console::Console& console, std::int64_t deadlineNs, SleepPrecision precision);
    void Pump(console::Console& console, std::int64_t nowNs);

    RealClockDevice& device_;
    const LoopTimings timings_;
    RestPacer pacer_;
    std::int64_t lastPumpNs_;  // the first call pumps: the host's clock starts at 0
    std::int64_t lastSleepNs_ = 0;
};

}  // namespace host::common::pacing
