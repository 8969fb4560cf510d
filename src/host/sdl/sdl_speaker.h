#pragma once
// The speaker on its own, for a host without a window (the terminal): the
// window's sound (sdl_audio.h), the same synthesiser on the default audio
// device, kept on the clock of the host that opens it. Only SDL's audio is
// started, never its video, and SDL installs no signal handlers of its own.

#include <cstdint>
#include <memory>

#include "console/host.h"
#include "host/common/sound/speaker.h"

namespace host::sdl {

class Audio;

class SdlSpeaker final : public common::Speaker {
public:
    // Opens the default device as the window does (Audio::OpenDevice); the
    // tones keep to `clock`, which must outlive the speaker.
    explicit SdlSpeaker(const common::ToneClock& clock);
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;
    ~SdlSpeaker() override;

    // False when there is no device: the tones go unheard (one line said so).
    bool HasDevice() const;

    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    void SetVolume(int percent) override;

private:
    std::unique_ptr<Audio> audio_;
};

}  // namespace host::sdl
