#pragma once
// A speaker a host can sound the game's tones on without knowing how it is
// made (the terminal host's, opened from the window's module), and the clock
// the speaker keeps them on. Only the console's tones; no library of its own.

#include <cstdint>

#include "console/host.h"

namespace host::common::inline sound {

// The run's clock the tones are timed on. The speaker reads it from its own
// thread as well, so NowNs must be safe to call from any thread.
class ToneClock {
public:
    virtual ~ToneClock() = default;
    virtual std::int64_t NowNs() const = 0;
};

// Sounds the tones on a device as the host receives them (host.h), on the
// clock it was opened with. Deleting it closes the device.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void QueueTone(const console::ToneEvent& tone) = 0;
    // Every tone not finished at `atNs` ends there.
    virtual void StopTones(std::int64_t atNs) = 0;
    // The loudness of what follows, 0 (silent, the timing kept) to 100.
    virtual void SetVolume(int percent) = 0;
};

}  // namespace host::common::sound
