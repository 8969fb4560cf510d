#include "host/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "host/common/program/report.h"

namespace host::sdl {

namespace {

constexpr int AudioRequestHz = 44100;
constexpr int AudioBufferSamples = 512;  // about 12 ms a buffer
// The recording is written on no more often than this.
constexpr std::int64_t RecordingStepNs = 20 * NsPerMs;

// The ways to the sound tried, in SDL's order, when SDL_AUDIODRIVER names
// none: those that say nothing when there is no device (ALSA once its
// messages are turned off). The others, which print their failures, only
// when named.
bool TriedUnnamed(std::string_view driver) {
    return driver == "pipewire" || driver == "pulseaudio" || driver == "alsa" || driver == "dsp";
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA tells every failure on standard error, a dozen lines when there is no
// sound card; SDL loads it at run time, and so does this, to hand it a
// handler that keeps them to itself. The library stays loaded.
void QuietAlsa() {
    static const bool quieted = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        const auto setHandler =
            reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
        return setHandler != nullptr && setHandler(&IgnoreAlsaMessage) == 0;
    }();
    static_cast<void>(quieted);
}

}  // namespace

common::Result Audio::StartRecording(const std::string& path) {
    recorder_ = std::make_unique<common::WavRecorder>(path);
    if (!recorder_->Outcome().Ok()) return common::Result::Failed("cannot write " + path);
    return common::Result::Done();
}

void Audio::OpenDevice() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named != nullptr && *named != '\0') {
        if (std::string_view(named).find("alsa") != std::string_view::npos) QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && !OpenDefaultDevice()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        for (int i = 0; i < SDL_GetNumAudioDrivers() && device_ == 0; ++i) {
            const std::string driver = SDL_GetAudioDriver(i);
            if (!TriedUnnamed(driver)) continue;
            if (driver == "alsa") QuietAlsa();
            SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) continue;
            if (!OpenDefaultDevice()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (device_ == 0) common::Report("no sound device: the game plays on silently");
}

bool Audio::OpenDefaultDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = AudioRequestHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = AudioBufferSamples;
    wanted.callback = &Audio::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        synth_ = std::make_unique<common::ToneSynth>(obtained.freq);
        synth_->SetVolume(paused_ ? 0 : volume_);
        bufferSamples_ = std::max<std::int64_t>(obtained.samples, 64);
        // The synthesiser runs one buffer and a little behind the game's
        // clock, so a tone queued now has not yet been passed by when its
        // buffer is filled: it sounds whole, after the same short delay.
        lagSamples_ = bufferSamples_ + obtained.freq / 250;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::Close() {
    // A resting callback lets the audio thread go before SDL waits for it.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    FinishRecording();
}

void Audio::FinishRecording() {
    if (recorder_ == nullptr || recordingFinished_) return;
    recordingFinished_ = true;
    recorder_->Finish(clock_.NowNs());
}

void Audio::QueueTone(const console::ToneEvent& tone) {
    if (recorder_ != nullptr && !recordingFinished_) recorder_->Add(tone);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (synth_ != nullptr) synth_->Add(tone);
    }
    wake_.notify_all();
}

void Audio::StopTones(std::int64_t atNs) {
    if (recorder_ != nullptr && !recordingFinished_) recorder_->StopAt(atNs);
    std::lock_guard<std::mutex> lock(mutex_);
    if (synth_ != nullptr) synth_->StopAt(atNs);
}

void Audio::SetVolume(int percent) {
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = std::clamp(percent, 0, common::MaxVolume);
    if (synth_ != nullptr) synth_->SetVolume(paused_ ? 0 : volume_);
}

void Audio::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
    if (synth_ != nullptr) synth_->SetVolume(paused_ ? 0 : volume_);
}

void Audio::AdvanceRecording(std::int64_t nowNs) {
    if (recorder_ == nullptr || recordingFinished_ || nowNs - recordedToNs_ < RecordingStepNs) return;
    recorder_->AdvanceTo(nowNs);
    recordedToNs_ = nowNs;
}

void SDLCALL Audio::Callback(void* userdata, Uint8* stream, int length) {
    static_cast<Audio*>(userdata)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

bool Audio::AtRest() const {
    return synth_ != nullptr && synth_->SilentUntil(std::numeric_limits<std::int64_t>::max());
}

void Audio::Fill(std::int16_t* out, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // While nothing sounds, the audio thread waits here instead of handing the
    // device buffer after buffer of silence. What the device holds plays out
    // meanwhile; the next tone finds the synthesiser behind the clock and
    // silent, so it is put back on time below, as after any stall.
    wake_.wait(lock, [this] { return closing_ || !AtRest(); });
    if (synth_ == nullptr) {
        std::fill(out, out + count, std::int16_t{0});
        return;
    }
    // Keep the sound on the game's clock: the samples rendered now stand a
    // fixed lag behind it, so that a tone queued now (the next one of a
    // tune comes a little before the one sounding ends) has not been passed
    // by yet. Where the device has run early or fallen behind, the
    // synthesiser is put back on time only while the speaker is silent,
    // where no one can hear it; after a long stall it skips ahead regardless.
    const std::int64_t target = synth_->FirstSampleAtOrAfter(clock_.NowNs()) - lagSamples_;
    const std::int64_t rendered = synth_->SamplesRendered();
    const auto wanted = static_cast<std::int64_t>(count);
    if (rendered < target - bufferSamples_) {
        if (synth_->SilentUntil(target) || rendered < target - synth_->SampleRateHz() / 5) {
            synth_->SkipTo(target);
        }
    } else if (rendered > target + synth_->SampleRateHz() / 1000 && synth_->SilentUntil(rendered + wanted)) {
        // Early: as much silence first as the device is ahead.
        const auto early = static_cast<std::size_t>(std::min(rendered - target, wanted));
        std::fill(out, out + early, std::int16_t{0});
        synth_->Render(out + early, count - early);
        return;
    }
    synth_->Render(out, count);
}

}  // namespace host::sdl
