// The speaker's synthesiser: pitch, timing, silence and level of the samples it
// renders from the game's timed tones.

#include "host/common/sound/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using console::ToneEvent;
using host::common::ToneSynth;

constexpr int RateHz = 44100;
constexpr std::int64_t Ms = 1000000;
// Two clock ticks of tone: 66 timer counts of 2048 / 1,193,182 s.
constexpr std::int64_t TwoTicksNs = 66LL * 2048 * 1000000000 / 1193182;

ToneEvent Tone(std::int64_t startNs, std::int64_t lengthNs, int frequencyHz) {
    ToneEvent tone;
    tone.startNs = startNs;
    tone.lengthNs = lengthNs;
    tone.frequencyHz = frequencyHz;
    return tone;
}

std::vector<std::int16_t> RenderSeconds(ToneSynth& synth, double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * RateHz));
    synth.Render(samples.data(), samples.size());
    return samples;
}

double SampleTime(double sample) { return sample / RateHz; }

// The moments (in seconds) at which the wave rises through zero, found between
// samples by straight interpolation, within [fromS, toS).
std::vector<double> RisingEdges(const std::vector<std::int16_t>& samples, double fromS, double toS) {
    std::vector<double> edges;
    const auto first = static_cast<std::size_t>(std::max(1.0, std::ceil(fromS * RateHz)));
    const auto last = std::min(samples.size(), static_cast<std::size_t>(toS * RateHz));
    for (std::size_t i = first; i < last; ++i) {
        const double before = samples[i - 1];
        const double now = samples[i];
        if (before < 0 && now >= 0) {
            edges.push_back(SampleTime(static_cast<double>(i - 1) + before / (before - now)));
        }
    }
    return edges;
}

double MeasuredFrequencyHz(const std::vector<double>& edges) {
    if (edges.size() < 2) return 0;
    return static_cast<double>(edges.size() - 1) / (edges.back() - edges.front());
}

// Where sound is heard at all: the first and last samples above a whisper.
struct Audible {
    double firstS = -1;
    double lastS = -1;
};
Audible FindAudible(const std::vector<std::int16_t>& samples) {
    Audible audible;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 100) {
            if (audible.firstS < 0) audible.firstS = SampleTime(static_cast<double>(i));
            audible.lastS = SampleTime(static_cast<double>(i));
        }
    }
    return audible;
}

TEST(ToneSynth, SoundsEachToneAtTheSpeakersRealFrequency) {
    for (const int frequencyHz : {100, 800, 1600}) {
        // Given a tone of four clock ticks
        ToneSynth synth(RateHz);
        synth.Add(Tone(10 * Ms, 2 * TwoTicksNs, frequencyHz));

        // When it is rendered
        const auto samples = RenderSeconds(synth, 0.3);

        // Then its rising edges come at the pitch the PC's timer divisor gives
        const auto edges = RisingEdges(samples, 0.012, 0.010 + 2.0 * TwoTicksNs / 1e9 - 0.002);
        const double expectedHz = 1193182.0 / std::floor(1193180.0 / frequencyHz);
        EXPECT_NEAR(MeasuredFrequencyHz(edges), expectedHz, expectedHz * 0.0003) << frequencyHz << " Hz";
        const double cycles = expectedHz * 2.0 * TwoTicksNs / 1e9;
        EXPECT_NEAR(static_cast<double>(RisingEdges(samples, 0, 0.3).size()), cycles, 1.5)
            << frequencyHz << " Hz";
    }
}

TEST(ToneSynth, KeepsTheLengthsOfBackToBackTones) {
    // Given 800 Hz then 1200 Hz, two ticks each, the second starting where the first ends
    ToneSynth synth(RateHz);
    const std::int64_t startNs = 20 * Ms;
    synth.Add(Tone(startNs, TwoTicksNs, 800));
    synth.Add(Tone(startNs + TwoTicksNs, TwoTicksNs, 1200));

    // When they are rendered
    const auto samples = RenderSeconds(synth, 0.4);

    // Then the sound starts and ends where the tones do
    const Audible audible = FindAudible(samples);
    const double lengthS = TwoTicksNs / 1e9;
    EXPECT_NEAR(audible.firstS, startNs / 1e9, 0.0002);
    EXPECT_NEAR(audible.lastS, startNs / 1e9 + 2 * lengthS, 0.001);

    // And the pitch changes from 800 to 1200 Hz where the first tone ends, without a gap
    const auto edges = RisingEdges(samples, 0, 0.4);
    double changeS = -1;
    for (std::size_t i = 1; i + 1 < edges.size(); ++i) {
        const double periodBefore = edges[i] - edges[i - 1];
        const double periodAfter = edges[i + 1] - edges[i];
        if (periodBefore > 1.0 / 1000 && periodAfter < 1.0 / 1000) {
            changeS = edges[i];
            break;
        }
    }
    ASSERT_GT(changeS, 0);
    EXPECT_NEAR(changeS - audible.firstS, lengthS, 1.0 / 800 + 0.0005);
    EXPECT_NEAR(audible.lastS - changeS, lengthS, 1.0 / 800 + 0.0005);
    EXPECT_NEAR(MeasuredFrequencyHz(RisingEdges(samples, changeS + 0.002, audible.lastS - 0.002)),
                1193182.0 / std::floor(1193180.0 / 1200), 2.0);
    for (double t = audible.firstS + 0.001; t < audible.lastS - 0.001; t += 0.0005) {
        const auto i = static_cast<std::size_t>(t * RateHz);
        const auto window = std::max_element(samples.begin() + static_cast<std::ptrdiff_t>(i),
                                             samples.begin() + static_cast<std::ptrdiff_t>(i + 40));
        EXPECT_GT(*window, 1000) << "gap at " << t << " s";
    }
}

TEST(ToneSynth, IsSilentBeforeBetweenAndAfterTones) {
    // Given a tone, a silent tone of one tick, another tone and then nothing
    ToneSynth synth(RateHz);
    const std::int64_t oneTickNs = TwoTicksNs / 2;
    synth.Add(Tone(50 * Ms, oneTickNs, 800));
    synth.Add(Tone(50 * Ms + oneTickNs, oneTickNs, 0));
    synth.Add(Tone(50 * Ms + 2 * oneTickNs, oneTickNs, 1200));

    // When they are rendered
    const auto samples = RenderSeconds(synth, 0.4);

    // Then nothing sounds before the first, inside the silent one or after the last
    const auto allZero = [&](double fromS, double toS) {
        for (auto i = static_cast<std::size_t>(fromS * RateHz); i < static_cast<std::size_t>(toS * RateHz);
             ++i) {
            if (samples[i] != 0) return false;
        }
        return true;
    };
    const double tickS = oneTickNs / 1e9;
    EXPECT_TRUE(allZero(0, 0.050));
    EXPECT_TRUE(allZero(0.050 + tickS + 0.001, 0.050 + 2 * tickS));
    EXPECT_TRUE(allZero(0.050 + 3 * tickS + 0.001, 0.4));
    // And each tone starts at the sample that stands at its start
    const Audible first = FindAudible(samples);
    EXPECT_NEAR(first.firstS, 0.050, 3.0 / RateHz);
    const auto secondStart = static_cast<std::ptrdiff_t>((0.050 + 1.5 * tickS) * RateHz);
    const Audible second =
        FindAudible(std::vector<std::int16_t>(samples.begin() + secondStart, samples.end()));
    EXPECT_NEAR(SampleTime(static_cast<double>(secondStart)) + second.firstS, 0.050 + 2 * tickS,
                3.0 / RateHz);
}

TEST(ToneSynth, RendersTheSameSamplesInPiecesAsAtOnce) {
    // Given the same tones in two synthesisers
    ToneSynth whole(RateHz);
    ToneSynth pieces(RateHz);
    for (ToneSynth* synth : {&whole, &pieces}) {
        synth->Add(Tone(3 * Ms, TwoTicksNs, 440));
        synth->Add(Tone(3 * Ms + TwoTicksNs, TwoTicksNs / 2, 0));
        synth->Add(Tone(3 * Ms + 3 * TwoTicksNs / 2, TwoTicksNs, 1600));
    }

    // When one renders at once and the other in uneven pieces
    const auto expected = RenderSeconds(whole, 0.5);
    std::vector<std::int16_t> got(expected.size());
    std::size_t done = 0;
    for (std::size_t piece = 1; done < got.size(); piece = piece * 3 + 1) {
        const std::size_t count = std::min(piece, got.size() - done);
        pieces.Render(got.data() + done, count);
        done += count;
    }

    // Then both give the same samples
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pieces.SamplesRendered(), static_cast<std::int64_t>(expected.size()));
}

TEST(ToneSynth, StopCutsTheSoundingToneAndDropsTheOnesAfterIt) {
    // Given two tones of which the first has sounded for 30 ms
    ToneSynth synth(RateHz);
    synth.Add(Tone(0, TwoTicksNs, 800));
    synth.Add(Tone(TwoTicksNs, TwoTicksNs, 1200));
    std::vector<std::int16_t> samples(static_cast<std::size_t>(0.030 * RateHz));
    synth.Render(samples.data(), samples.size());

    // When the speaker stops at 40 ms
    synth.StopAt(40 * Ms);
    const auto rest = RenderSeconds(synth, 0.3);
    samples.insert(samples.end(), rest.begin(), rest.end());

    // Then the sound ends there
    EXPECT_NEAR(FindAudible(samples).lastS, 0.040, 0.001);
    EXPECT_EQ(synth.EndNs(), 40 * Ms);
}

TEST(ToneSynth, StaysAtAModerateLevelAtEveryPitch) {
    for (const int frequencyHz : {37, 100, 440, 1600, 5000, 12000, 20000, 32767}) {
        // Given a long tone
        ToneSynth synth(RateHz);
        synth.Add(Tone(0, 200 * Ms, frequencyHz));

        // When it is rendered
        const auto samples = RenderSeconds(synth, 0.25);

        // Then its peak stays near 30% of full scale and never beyond it by much
        int peak = 0;
        for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LE(peak, static_cast<int>(0.32 * 32767)) << frequencyHz << " Hz";
        if (frequencyHz <= 1600) {
            EXPECT_GE(peak, static_cast<int>(0.25 * 32767)) << frequencyHz << " Hz";
        }
    }
}

TEST(ToneSynth, SkippingAheadLosesTheSamplesPassedOver) {
    // Given a tone from 100 ms
    ToneSynth synth(RateHz);
    synth.Add(Tone(100 * Ms, TwoTicksNs, 800));

    // When the synthesiser skips to 150 ms and renders on
    synth.SkipTo(static_cast<std::int64_t>(0.150 * RateHz));
    const auto samples = RenderSeconds(synth, 0.2);

    // Then the rest of the tone follows at once and ends on time
    const Audible audible = FindAudible(samples);
    EXPECT_NEAR(audible.firstS, 0, 0.0005);
    EXPECT_NEAR(audible.lastS, 0.100 + TwoTicksNs / 1e9 - 0.150, 0.001);
}

TEST(ToneSynth, TellsWhetherTheSpeakerStaysSilentUpToASample) {
    // Given a rest of one tick from 10 ms, then a tone
    ToneSynth synth(RateHz);
    const std::int64_t oneTickNs = TwoTicksNs / 2;
    synth.Add(Tone(10 * Ms, oneTickNs, 0));
    synth.Add(Tone(10 * Ms + oneTickNs, oneTickNs, 800));
    const std::int64_t toneStart = synth.FirstSampleAtOrAfter(10 * Ms + oneTickNs);

    // Then it is silent up to the tone's first sample, and not beyond it
    EXPECT_TRUE(synth.SilentUntil(toneStart));
    EXPECT_FALSE(synth.SilentUntil(toneStart + 1));

    // And not while the tone, or the fade after it, still sounds
    std::vector<std::int16_t> samples(static_cast<std::size_t>(toneStart + 10));
    synth.Render(samples.data(), samples.size());
    EXPECT_FALSE(synth.SilentUntil(synth.SamplesRendered() + 1));
    RenderSeconds(synth, 0.2);
    EXPECT_TRUE(synth.SilentUntil(synth.SamplesRendered() + 100000));
}

TEST(ToneSynth, ScalesItsOutputByTheVolumeAndKeepsTheTiming) {
    // Given the same tones rendered at several volumes
    auto render = [](int volume, bool setVolume) {
        ToneSynth synth(RateHz);
        if (setVolume) synth.SetVolume(volume);
        synth.Add(Tone(0, TwoTicksNs, 440));
        synth.Add(Tone(TwoTicksNs, TwoTicksNs, 880));
        return RenderSeconds(synth, 0.3);
    };
    const std::vector<std::int16_t> standard = render(0, false);
    // Then full volume is the synthesiser's own output, sample for sample
    EXPECT_EQ(render(100, true), standard);
    // And at half volume every sample is half as loud, within rounding
    const std::vector<std::int16_t> half = render(50, true);
    ASSERT_EQ(half.size(), standard.size());
    for (std::size_t i = 0; i < half.size(); ++i) ASSERT_LE(std::abs(2 * half[i] - standard[i]), 1) << i;
    // And at 0 nothing sounds, while as many samples are rendered as ever
    const std::vector<std::int16_t> silent = render(0, true);
    ASSERT_EQ(silent.size(), standard.size());
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }));
    // And volumes beyond the range are held to it
    EXPECT_EQ(render(250, true), standard);
    EXPECT_EQ(render(-5, true), silent);
}

}  // namespace
