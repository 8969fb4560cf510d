#pragma once
// The speaker: turns the game's timed tones into samples. A band-limited square
// wave (no aliasing whine at high pitches) through a gentle low-pass like a
// small speaker's, with a few-sample fade at every tone edge against clicks.
// Sample n of the output stands at n / sampleRateHz seconds after the run
// started, so the sound keeps the tones' timing exactly. Used by the window's
// audio device and by the --wav recording alike.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "console/host.h"

namespace host {

constexpr int WavSampleRateHz = 44100;

class ToneSynth {
public:
    explicit ToneSynth(int sampleRateHz);

    // Tones arrive in the order they play (host.h).
    void Add(const console::ToneEvent& tone);
    // Every tone not finished at `atNs` ends there.
    void StopAt(std::int64_t atNs);

    // Renders the next `count` samples after those already rendered.
    void Render(std::int16_t* out, std::size_t count);
    std::int64_t SamplesRendered() const { return samplesRendered_; }
    // When the last tone added ends (0 when none was added).
    std::int64_t EndNs() const { return endNs_; }

private:
    int sampleRateHz_;
    std::deque<console::ToneEvent> tones_;
    std::int64_t samplesRendered_ = 0;
    std::int64_t endNs_ = 0;
    double phase_ = 0;
    double lowPass_ = 0;
    double level_ = 0;  // the fade's present gain, 0-1
};

}  // namespace host
