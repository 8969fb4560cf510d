#include "host/sdl/sdl_speaker.h"

#include <SDL.h>

#include "host/sdl/sdl_audio.h"

namespace host::sdl {

SdlSpeaker::SdlSpeaker(const common::ToneClock& clock) : audio_(std::make_unique<Audio>(clock)) {
    // The host that opens the speaker has its own ways with the signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    audio_->OpenDevice();
}

SdlSpeaker::~SdlSpeaker() {
    audio_->Close();
    SDL_Quit();
}

bool SdlSpeaker::HasDevice() const { return audio_->HasDevice(); }

void SdlSpeaker::QueueTone(const console::ToneEvent& tone) { audio_->QueueTone(tone); }

void SdlSpeaker::StopTones(std::int64_t atNs) { audio_->StopTones(atNs); }

void SdlSpeaker::SetVolume(int percent) { audio_->SetVolume(percent); }

}  // namespace host::sdl
