#pragma once
// The null host: the least a host must be, to copy when adding one. It has
// no device: its clock is the virtual one (console/virtual_clock.h), it types
// the keys of a list given to it one at a time, each at the first poll of an
// empty keyboard two seconds of the clock after the last, it shows and sounds nothing but counts the frames
// and tones a device would have had, and it ends the program when the game polls once more after the last
// key. Every call of the seam (console/host.h) is here, each doing the least that keeps the contract. The
// game's files are the driver's (host/common/driver/program_driver.h).

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_files.h"
#include "console/host.h"

namespace host::null {

class NullHost : public console::Host {
public:
    // `keys` by their script names (host/common/script/script.h: "ESC", "SPACE", "a").
    NullHost(std::vector<std::string> keys, console::GameFiles& files);

    std::int64_t NowNs() override { return nowNs_; }
    std::int32_t StartHundredths() override;
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override;
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override;
    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    void SkipIdlePasses(console::Console& console, const console::IdlePasses& passes) override;
    console::GameFiles& Files() override { return files_; }

    // What a device would have been given.
    int Frames() const { return frames_; }
    int Tones() const { return tones_; }

private:
    std::vector<std::string> keys_;
    std::size_t nextKey_ = 0;
    std::int64_t nextKeyNs_ = 0;
    console::GameFiles& files_;
    std::int64_t nowNs_ = 0;
    std::uint64_t shownVersion_ = 0;
    int frames_ = 0;
    int tones_ = 0;
};

}  // namespace host::null
