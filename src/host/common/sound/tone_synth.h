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

namespace host::common::inline sound {

constexpr int WavSampleRateHz = 44100;

class ToneSynth {
public:
    explicit ToneSynth(int sampleRateHz);

    // Tones arrive in the order they play (host.h).
    void Add(const console::ToneEvent& tone);
    // Every tone not finished at `atNs` ends there.
    void StopAt(std::int64_t atNs);

    // The output's level from 0 (silence, the timing kept) to 100 (full, the
    // default): the samples are scaled, nothing else changes.
    void SetVolume(int percent);

    // Renders the next `count` samples after those already rendered.
    void Render(std::int16_t* out, std::size_t count);
    // Moves on to sample `sample` without rendering the samples before it (an
    // audio device that fell behind the run's clock catches up); the sound
    // starts afresh there. Nothing happens for a sample already rendered.
    void SkipTo(std::int64_t sample);
    // True when nothing sounds from the next sample to be rendered up to (not
    // including) `sample`: the fade is at rest and no tone with a pitch starts.
    bool SilentUntil(std::int64_t sample) const;
    std::int64_t SamplesRendered() const { return samplesRendered_; }
    // When the last tone added ends (0 when none was added).
    std::int64_t EndNs() const { return endNs_; }
    int SampleRateHz() const { return sampleRateHz_; }

    // The first sample that stands at or after `ns`.
    std::int64_t FirstSampleAtOrAfter(std::int64_t ns) const;
    // The frequency the PC speaker really sounds for a requested one: the timer's
    // 1,193,182 Hz divided by the whole divisor 1,193,180 / frequency.
    static double SpeakerFrequencyHz(int frequencyHz);

    // Peak level of the square wave, as a share of full scale.
    static constexpr double PeakLevel = 0.3;
    // Where the small speaker's gentle low-pass sets in.
    static constexpr double LowPassCutoffHz = 5000;
    // The fade at each edge of the sound, against clicks.
    static constexpr double FadeSeconds = 0.00025;

private:
    int sampleRateHz_;
    std::deque<console::ToneEvent> tones_;
    std::int64_t samplesRendered_ = 0;
    std::int64_t endNs_ = 0;
    double phase_ = 0;
    double lowPass_ = 0;
    double level_ = 0;      // the fade's present gain, 0-1
    double phaseStep_ = 0;  // cycles a sample of the tone sounding (or fading out)
    double lowPassCoefficient_ = 0;
    double fadeStep_ = 1;  // gain change a sample during a fade
    double volume_ = 1;    // the output's scale, 0-1
};

}  // namespace host::common::sound
