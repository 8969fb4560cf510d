#pragma once
// A host on a virtual clock, for running the game away from any screen: each
// clock reading and keyboard poll moves the clock on 1 ms, a wait jumps to its
// end, no key is ever typed, and nothing is shown or sounded. The clock and the
// time of day at which the run starts are plain values, to be set or read.
// Files come from the game files it is given; without any, no file exists.
// Its clock keeps the rules of virtual_clock.h. It touches nothing but the
// console's Host interface.

#include <cstdint>

#include "console/game_files.h"
#include "console/host.h"
#include "console/virtual_clock.h"

namespace console {

class VirtualClockHost : public Host {
public:
    VirtualClockHost() = default;
    explicit VirtualClockHost(GameFiles& files) : files_(&files) {}

    std::int64_t nowNs = 0;
    std::int32_t startHundredths = NoonHundredths;

    std::int64_t NowNs() override { return nowNs; }
    std::int32_t StartHundredths() override { return startHundredths; }
    void AfterCall(Console&, HostCall, bool) override { nowNs += VirtualNsPerCall; }
    void WaitUntil(Console&, std::int64_t ns, WaitEnd) override {
        if (ns > nowNs) nowNs = ns;
    }
    void QueueTone(const ToneEvent&) override {}
    void StopTones(std::int64_t) override {}
    GameFiles& Files() override { return files_ != nullptr ? *files_ : NoFiles(); }

private:
    static GameFiles& NoFiles() {
        static NoGameFiles none;
        return none;
    }

    GameFiles* files_ = nullptr;  // not owned; a copy of the host shares them
};

}  // namespace console
