#pragma once
// The window host's clock: real time since the host was made, never going
// back, and the time of day at that moment; it stands still while the options
// panel is open. Shared by the video, the audio and
// the pacing of the window host.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "host/common/sound/speaker.h"

namespace host::sdl {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerSecond = 1000000000;

class RunClock final : public common::ToneClock {
public:
    std::int64_t NowNs() const override {
        const std::int64_t frozen = frozenNs_.load(std::memory_order_acquire);
        return frozen >= 0 ? frozen : RealNs() - stoppedNs_.load(std::memory_order_acquire);
    }
    // The clock stands still from Stop to Start (the options panel); read
    // from the sound's thread too.
    void Stop() {
        stoppedAtNs_ = RealNs();
        frozenNs_.store(stoppedAtNs_ - stoppedNs_.load(std::memory_order_relaxed), std::memory_order_release);
    }
    void Start() {
        stoppedNs_.store(stoppedNs_.load(std::memory_order_relaxed) + RealNs() - stoppedAtNs_,
                         std::memory_order_release);
        frozenNs_.store(-1, std::memory_order_release);
    }

private:
    std::int64_t RealNs() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
            .count();
    }
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t stoppedAtNs_ = 0;
    std::atomic<std::int64_t> frozenNs_{-1};
    std::atomic<std::int64_t> stoppedNs_{0};
};

}  // namespace host::sdl
