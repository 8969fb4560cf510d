#pragma once
// The window host's sound: the game's tones on the default audio device,
// rendered by the speaker's synthesiser in the device's callback and kept on
// the run's clock, and the --wav recording of the same tones. While nothing
// sounds the device rests: its callback holds SDL's audio thread until the
// next tone is queued (SDL would otherwise wake it for every buffer of
// silence, paused or not), and the sound takes up again with the same short
// delay as ever. Without a device the game plays on silently with its timing
// kept, and the recording still runs. SDL audio only.

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "console/host.h"
#include "host/common/program/result.h"
#include "host/common/program/settings.h"
#include "host/common/sound/speaker.h"
#include "host/common/sound/tone_synth.h"
#include "host/common/sound/wav_writer.h"
#include "host/sdl/run_clock.h"

namespace host::sdl {

class Audio {
public:
    // The sound keeps to `clock`, which must outlive it.
    explicit Audio(const common::ToneClock& clock) : clock_(clock) {}
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    ~Audio() { Close(); }

    // Starts recording into `path`.
    common::Result StartRecording(const std::string& path);
    // Opens the default device (SDL's audio is started here) through the
    // driver SDL_AUDIODRIVER names, or else the first of the usual ones that
    // has one, with none of their messages; without one the tones go unheard,
    // and one line says so.
    void OpenDevice();
    // Closes the device and finishes the recording.
    void Close();
    bool HasDevice() const { return device_ != 0; }

    void QueueTone(const console::ToneEvent& tone);
    void StopTones(std::int64_t atNs);

    // The device's volume, 0-100 (the recording keeps its full level), and
    // the pause that silences it while the game's timing goes on.
    void SetVolume(int percent);
    int Volume() const { return volume_; }
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    // Writes the recording on up to `nowNs`, now and then rather than at every call.
    void AdvanceRecording(std::int64_t nowNs);
    // Ends the recording at the present moment. Later calls do nothing.
    void FinishRecording();

private:
    bool OpenDefaultDevice();
    static void SDLCALL Callback(void* userdata, Uint8* stream, int length);
    void Fill(std::int16_t* out, std::size_t count);
    // Nothing sounds from the next sample on, nor will until a tone is queued.
    bool AtRest() const;

    const common::ToneClock& clock_;
    // The synthesiser belongs to the audio callback once the device runs.
    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    // Wakes the resting callback: a tone was queued, or the device closes.
    std::condition_variable wake_;
    bool closing_ = false;
    std::unique_ptr<common::ToneSynth> synth_;
    std::int64_t lagSamples_ = 0;
    std::int64_t bufferSamples_ = 512;
    int volume_ = common::MaxVolume;
    bool paused_ = false;

    std::unique_ptr<common::WavRecorder> recorder_;
    bool recordingFinished_ = false;
    std::int64_t recordedToNs_ = 0;
};

}  // namespace host::sdl
