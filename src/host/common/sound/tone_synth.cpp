// The speaker's synthesiser: a PolyBLEP square wave (the sharp edges of the PC
// speaker, without the aliasing a naive square makes at high pitches), a
// one-pole low-pass for the small speaker's dull top end, and a short linear
// fade wherever sound starts or stops.

#include "host/common/sound/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host::common::inline sound {

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr double SpeakerTimerHz = 1193182;
constexpr int SpeakerDivisorBase = 1193180;

// The correction that rounds off one unit step of the square at phase 0,
// spread over one sample either side.
double PolyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        const double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

double Square(double phase, double step) {
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += PolyBlep(phase, step);
    double half = phase + 0.5;
    if (half >= 1) half -= 1;
    value -= PolyBlep(half, step);
    return std::clamp(value, -1.0, 1.0);
}

std::int64_t ToneEndNs(const console::ToneEvent& tone) {
    return tone.startNs + std::max<std::int64_t>(tone.lengthNs, 0);
}

}  // namespace

ToneSynth::ToneSynth(int sampleRateHz) : sampleRateHz_(std::max(sampleRateHz, 1)) {
    lowPassCoefficient_ =
        1 - std::exp(-2 * std::numbers::pi * LowPassCutoffHz / static_cast<double>(sampleRateHz_));
    fadeStep_ = 1.0 / std::max(1.0, std::round(FadeSeconds * sampleRateHz_));
}

double ToneSynth::SpeakerFrequencyHz(int frequencyHz) {
    if (frequencyHz <= 0 || frequencyHz > SpeakerDivisorBase) return 0;
    const int divisor = SpeakerDivisorBase / frequencyHz;
    return SpeakerTimerHz / divisor;
}

std::int64_t ToneSynth::FirstSampleAtOrAfter(std::int64_t ns) const {
    if (ns <= 0) return 0;
    const auto scaled = static_cast<__int128>(ns) * sampleRateHz_;
    return static_cast<std::int64_t>((scaled + NsPerSecond - 1) / NsPerSecond);
}

void ToneSynth::SetVolume(int percent) { volume_ = std::clamp(percent, 0, 100) / 100.0; }

void ToneSynth::Add(const console::ToneEvent& tone) {
    if (tone.lengthNs <= 0) return;
    tones_.push_back(tone);
    endNs_ = ToneEndNs(tone);
}

void ToneSynth::StopAt(std::int64_t atNs) {
    std::deque<console::ToneEvent> kept;
    for (auto tone : tones_) {
        if (tone.startNs >= atNs) continue;
        if (ToneEndNs(tone) > atNs) tone.lengthNs = atNs - tone.startNs;
        kept.push_back(tone);
    }
    tones_ = std::move(kept);
    endNs_ = std::min(endNs_, std::max<std::int64_t>(atNs, 0));
}

void ToneSynth::SkipTo(std::int64_t sample) {
    if (sample <= samplesRendered_) return;
    samplesRendered_ = sample;
    while (!tones_.empty() && FirstSampleAtOrAfter(ToneEndNs(tones_.front())) <= sample) tones_.pop_front();
    phase_ = 0;
    lowPass_ = 0;
    level_ = 0;
}

bool ToneSynth::SilentUntil(std::int64_t sample) const {
    if (level_ != 0 || lowPass_ != 0) return false;
    for (const auto& tone : tones_) {
        if (FirstSampleAtOrAfter(tone.startNs) >= sample) return true;
        if (FirstSampleAtOrAfter(ToneEndNs(tone)) <= samplesRendered_) continue;
        if (tone.frequencyHz > 0 && SpeakerFrequencyHz(tone.frequencyHz) * 2 < sampleRateHz_) return false;
    }
    return true;
}

void ToneSynth::Render(std::int16_t* out, std::size_t count) {
    // Nothing sounding and nothing to come: the speaker is at rest.
    if (tones_.empty() && level_ == 0 && lowPass_ == 0) {
        std::fill(out, out + count, std::int16_t{0});
        samplesRendered_ += static_cast<std::int64_t>(count);
        return;
    }
    // The sample range of the tone in front, worked out once per tone.
    std::int64_t frontStart = -1;
    std::int64_t frontEnd = -1;
    const console::ToneEvent* front = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t n = samplesRendered_ + static_cast<std::int64_t>(i);
        for (;;) {
            if (tones_.empty()) {
                front = nullptr;
                break;
            }
            if (front != &tones_.front()) {
                front = &tones_.front();
                frontStart = FirstSampleAtOrAfter(front->startNs);
                frontEnd = FirstSampleAtOrAfter(ToneEndNs(*front));
            }
            if (frontEnd > n) break;
            tones_.pop_front();
            front = nullptr;
        }

        double target = 0;
        if (front != nullptr && frontStart <= n && front->frequencyHz > 0) {
            const double step = SpeakerFrequencyHz(front->frequencyHz) / sampleRateHz_;
            // Above half the sample rate nothing of the tone could be heard.
            if (step > 0 && step < 0.5) {
                if (level_ <= 0) phase_ = 0;  // sound after silence starts on a rising edge
                phaseStep_ = step;
                target = 1;
            }
        }
        // A fade-out keeps the last tone's pitch until the gain reaches zero.
        if (level_ < target) {
            level_ = std::min(target, level_ + fadeStep_);
        } else if (level_ > target) {
            level_ = std::max(target, level_ - fadeStep_);
        }

        double raw = 0;
        if (level_ > 0) {
            raw = Square(phase_, phaseStep_) * level_;
            phase_ += phaseStep_;
            if (phase_ >= 1) phase_ -= std::floor(phase_);
        }
        lowPass_ += lowPassCoefficient_ * (raw - lowPass_);
        if (std::fabs(lowPass_) < 1e-9) lowPass_ = 0;  // no endless denormal tail
        const double sample =
            std::clamp(std::round(lowPass_ * PeakLevel * 32767.0 * volume_), -32768.0, 32767.0);
        out[i] = static_cast<std::int16_t>(sample);
    }
    samplesRendered_ += static_cast<std::int64_t>(count);
}

}  // namespace host::common::sound
