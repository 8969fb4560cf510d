#pragma once
// The window host's clock: real time since the host was made, never going
// back, and the time of day at that moment. Shared by the video, the audio and
// the pacing of the window host.

#include <chrono>
#include <cstdint>

#include "host/common/speaker.h"

namespace host::sdl {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerSecond = 1000000000;

class RunClock final : public common::ToneClock {
public:
    std::int64_t NowNs() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace host::sdl
