// The window host's sound on the real clock: tones played through the console
// are timed by real time, recorded with --wav as they sound, and reach the
// audio device back to back. Runs without a display or a sound card (SDL's
// dummy video driver; its dummy and file-writing audio drivers).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"
#include "host/sdl/sdl_host.h"

namespace {

// The game's files, real ones, for every host of these tests.
host::common::PosixGameFiles gameFiles;

constexpr std::int64_t Ms = 1000000;
constexpr double RateHz = 44100;
// Two clock ticks of tone: 66 timer counts of 2048 / 1,193,182 s, about 113 ms.
constexpr double TwoTicksS = 66.0 * 2048 / 1193182;
constexpr double ToneCountS = 2048.0 / 1193182;

std::uint32_t Little(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

struct Wav {
    int channels = 0;
    std::uint32_t rateHz = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;
};

Wav ReadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    Wav wav;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return wav;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::uint32_t size = Little(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            wav.channels = static_cast<int>(Little(bytes, body + 2, 2));
            wav.rateHz = Little(bytes, body + 4, 4);
            wav.bitsPerSample = static_cast<int>(Little(bytes, body + 14, 2));
        } else if (id == "data") {
            for (std::size_t i = body; i + 1 < std::min<std::size_t>(bytes.size(), body + size); i += 2) {
                wav.samples.push_back(static_cast<std::int16_t>(Little(bytes, i, 2)));
            }
        }
        at = body + size + (size & 1);
    }
    return wav;
}

std::vector<double> RisingEdges(const std::vector<std::int16_t>& samples) {
    std::vector<double> edges;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double before = samples[i - 1];
        const double now = samples[i];
        if (before < 0 && now >= 0)
            edges.push_back((static_cast<double>(i - 1) + before / (before - now)) / RateHz);
    }
    return edges;
}

double FrequencyBetween(const std::vector<double>& edges, double fromS, double toS) {
    std::vector<double> inside;
    for (const double edge : edges) {
        if (edge >= fromS && edge < toS) inside.push_back(edge);
    }
    if (inside.size() < 2) return 0;
    return static_cast<double>(inside.size() - 1) / (inside.back() - inside.front());
}

// Where sound is heard in a stream, and where its pitch changes from low to high.
struct Heard {
    double firstS = -1;
    double lastS = -1;
    double changeS = -1;
};
Heard Listen(const std::vector<std::int16_t>& samples, const std::vector<double>& edges) {
    Heard heard;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 100) {
            if (heard.firstS < 0) heard.firstS = static_cast<double>(i) / RateHz;
            heard.lastS = static_cast<double>(i) / RateHz;
        }
    }
    for (std::size_t i = 1; i + 1 < edges.size(); ++i) {
        if (edges[i] - edges[i - 1] > 1.0 / 1000 && edges[i + 1] - edges[i] < 1.0 / 1000) {
            heard.changeS = edges[i];
            break;
        }
    }
    return heard;
}

// The sounds of a stream: each run of samples between silences of at least 1 ms.
std::vector<std::vector<std::int16_t>> Sounds(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t SilenceSamples = 44;
    std::vector<std::vector<std::int16_t>> sounds;
    std::size_t zeros = SilenceSamples;
    for (const std::int16_t sample : samples) {
        if (sample == 0) {
            ++zeros;
            if (zeros <= SilenceSamples && !sounds.empty()) sounds.back().push_back(sample);
            continue;
        }
        if (zeros >= SilenceSamples) {
            sounds.emplace_back();
        }
        zeros = 0;
        sounds.back().push_back(sample);
    }
    // A sound ends at its last sample that is not zero.
    for (auto& sound : sounds) {
        while (!sound.empty() && sound.back() == 0) sound.pop_back();
    }
    return sounds;
}

class SdlHostSound : public ::testing::Test {
protected:
    void SetUp() override {
        // No display and no sound card are needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir = std::filesystem::temp_directory_path() / ("vormlin-sdl-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::filesystem::path dir;
};

TEST_F(SdlHostSound, RecordsTwoTonesBackToBackOnTheRealClock) {
    // Given a window host recording to a WAV file, with a console on it
    const auto wavPath = dir / "tones.wav";
    std::int64_t firstCallNs = 0;
    std::int64_t secondCallNs = 0;
    std::int64_t startNs = 0;
    {
        host::sdl::SdlOptions options;
        options.settings.scale = 1;
        options.wavPath = wavPath.string();
        host::sdl::SdlHost sdl(options, gameFiles);
        ASSERT_TRUE(sdl.Ready());
        console::Console console(sdl);

        // When it plays 800 Hz then 1200 Hz for two ticks each, and waits for the end
        startNs = sdl.NowNs();
        console.PlayTone(800, 2);
        firstCallNs = sdl.NowNs() - startNs;
        console.PlayTone(1200, 2);
        secondCallNs = sdl.NowNs() - startNs;
        sdl.WaitUntil(console, sdl.NowNs() + 300 * Ms, console::WaitEnd::AtTime);
        sdl.FinishRecording();
    }

    // Then the first call returned at once and the second when the first tone was
    // within one timer count of its end
    EXPECT_LT(firstCallNs, 5 * Ms);
    const double secondCallS = static_cast<double>(secondCallNs) / 1e9;
    EXPECT_GE(secondCallS, TwoTicksS - ToneCountS - 0.0005);
    EXPECT_LE(secondCallS, TwoTicksS - ToneCountS + 0.010);

    // And the recording holds, from the moment of the first call on the run's
    // clock, about 113 ms of 800 Hz followed by about 113 ms of 1200 Hz
    const Wav wav = ReadWav(wavPath);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rateHz, 44100u);
    EXPECT_EQ(wav.bitsPerSample, 16);
    const auto edges = RisingEdges(wav.samples);
    const Heard heard = Listen(wav.samples, edges);
    ASSERT_GT(heard.changeS, 0);
    EXPECT_NEAR(heard.firstS, static_cast<double>(startNs) / 1e9, 0.002);
    EXPECT_NEAR(heard.changeS - heard.firstS, TwoTicksS, 0.003);
    EXPECT_NEAR(heard.lastS - heard.changeS, TwoTicksS, 0.003);
    EXPECT_NEAR(FrequencyBetween(edges, heard.firstS, heard.changeS - 0.001),
                1193182.0 / std::floor(1193180.0 / 800), 3.0);
    EXPECT_NEAR(FrequencyBetween(edges, heard.changeS + 0.001, heard.lastS + 0.001),
                1193182.0 / std::floor(1193180.0 / 1200), 3.0);
}

TEST_F(SdlHostSound, PlaysOnTheAudioDeviceWhatItRecords) {
    // Given a window host whose audio device writes what it plays to a file, and
    // which records to a WAV file as well
    const auto devicePath = dir / "device.raw";
    const auto wavPath = dir / "tones.wav";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", devicePath.c_str(), 1);
    // The file-writing device waits whole milliseconds a buffer; 12 ms for
    // 11.6 ms of sound makes it a touch slow, as a sound card may be (one
    // that ran faster than real time would have to be heard with breaks).
    setenv("SDL_DISKAUDIODELAY", "12", 1);
    {
        host::sdl::SdlOptions options;
        options.settings.scale = 1;
        options.wavPath = wavPath.string();
        host::sdl::SdlHost sdl(options, gameFiles);
        ASSERT_TRUE(sdl.Ready());
        if (!sdl.HasAudio()) GTEST_SKIP() << "SDL has no file-writing audio driver here";
        console::Console console(sdl);

        // When, after a moment of silence, it plays a short tune with a rest in it
        sdl.WaitUntil(console, sdl.NowNs() + 150 * Ms, console::WaitEnd::AtTime);
        console.PlayTone(800, 2);
        console.PlayTone(1200, 2);
        console.PlayTone(0, 1);
        console.PlayTone(400, 1);
        sdl.WaitUntil(console, sdl.NowNs() + 300 * Ms, console::WaitEnd::AtTime);
    }

    // Then the device played the very sounds of the recording, each whole; only
    // the silences around them may differ, by the device's own timing
    std::ifstream in(devicePath, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> device;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        device.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    const Wav wav = ReadWav(wavPath);
    const auto recorded = Sounds(wav.samples);
    const auto played = Sounds(device);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_NEAR(static_cast<double>(recorded[0].size()) / RateHz, 2 * TwoTicksS, 0.003);
    EXPECT_NEAR(static_cast<double>(recorded[1].size()) / RateHz, TwoTicksS / 2, 0.002);
    EXPECT_EQ(played, recorded);
}

}  // namespace
