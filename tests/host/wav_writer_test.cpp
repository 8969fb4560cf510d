// Recording the speaker into a WAV file, on the headless run's virtual clock.

#include "host/common/sound/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"
#include "host/headless/headless_host.h"
#include "support/parsed_script.h"

namespace {

// The game's files, real ones, for every host of these tests.
host::common::PosixGameFiles gameFiles;

namespace fs = std::filesystem;

constexpr std::int64_t Ms = 1000000;
constexpr int RateHz = 44100;
constexpr double TwoTicksS = 66.0 * 2048 / 1193182;  // 66 timer counts, about 113.3 ms
constexpr double CountS = 2048.0 / 1193182;

struct Wav {
    std::string riff, wave, fmt, data;
    std::uint32_t riffSize = 0, fmtSize = 0, dataSize = 0, rateHz = 0, byteRate = 0;
    std::uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t Le(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

Wav ReadWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 44) return wav;
    wav.riff = bytes.substr(0, 4);
    wav.riffSize = Le(bytes, 4, 4);
    wav.wave = bytes.substr(8, 4);
    wav.fmt = bytes.substr(12, 4);
    wav.fmtSize = Le(bytes, 16, 4);
    wav.format = static_cast<std::uint16_t>(Le(bytes, 20, 2));
    wav.channels = static_cast<std::uint16_t>(Le(bytes, 22, 2));
    wav.rateHz = Le(bytes, 24, 4);
    wav.byteRate = Le(bytes, 28, 4);
    wav.blockAlign = static_cast<std::uint16_t>(Le(bytes, 32, 2));
    wav.bits = static_cast<std::uint16_t>(Le(bytes, 34, 2));
    wav.data = bytes.substr(36, 4);
    wav.dataSize = Le(bytes, 40, 4);
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(Le(bytes, at, 2)));
    }
    return wav;
}

// Rising zero crossings between two moments (seconds).
int RisingEdges(const std::vector<std::int16_t>& samples, double fromS, double toS) {
    int edges = 0;
    const auto first = static_cast<std::size_t>(fromS * RateHz) + 1;
    const auto last = std::min(samples.size(), static_cast<std::size_t>(toS * RateHz));
    for (std::size_t i = first; i < last; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) ++edges;
    }
    return edges;
}

// The first and last sample above a whisper, in seconds.
std::pair<double, double> AudibleSpan(const std::vector<std::int16_t>& samples) {
    double firstS = -1;
    double lastS = -1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] > 100 || samples[i] < -100) {
            if (firstS < 0) firstS = static_cast<double>(i) / RateHz;
            lastS = static_cast<double>(i) / RateHz;
        }
    }
    return {firstS, lastS};
}

class WavRecording : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() /
                ("vormlin-wav-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav");
    }
    void TearDown() override { fs::remove(path_); }
    fs::path path_;
};

TEST_F(WavRecording, TwoTonesOnTheVirtualClockSoundBackToBack) {
    // Given a headless run recording its sound
    host::headless::HeadlessOptions options;
    options.wavPath = path_.string();
    host::headless::HeadlessHost headless(testsupport::ParsedScript("wait 10\n"), options, gameFiles);
    console::Console console(headless);
    // When the game plays 800 Hz and then 1200 Hz for two ticks each
    console.PlayTone(800, 2);
    const std::int64_t firstReturnedNs = headless.NowNs();
    console.PlayTone(1200, 2);
    const std::int64_t secondReturnedNs = headless.NowNs();
    headless.WaitUntil(console, 1000 * Ms, console::WaitEnd::AtTime);
    headless.FinishRecording();
    EXPECT_TRUE(headless.OutputsOk());

    // Then the first call returned at once and the second when the first tone
    // was within one timer count of its end
    EXPECT_EQ(firstReturnedNs, 0);
    EXPECT_NEAR(secondReturnedNs / 1e9, TwoTicksS - CountS, 1e-6);

    // And the file is mono 16-bit PCM at 44,100 Hz with its sizes filled in
    const Wav wav = ReadWav(path_);
    EXPECT_EQ(wav.riff, "RIFF");
    EXPECT_EQ(wav.wave, "WAVE");
    EXPECT_EQ(wav.fmt, "fmt ");
    EXPECT_EQ(wav.fmtSize, 16u);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.rateHz, 44100u);
    EXPECT_EQ(wav.byteRate, 88200u);
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.data, "data");
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 2);
    EXPECT_EQ(wav.riffSize, 36 + wav.dataSize);

    // And it holds about 113 ms of 800 Hz, then about 113 ms of 1200 Hz, and ends with them
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / RateHz, 2 * TwoTicksS, 0.001);
    const auto [firstS, lastS] = AudibleSpan(wav.samples);
    EXPECT_NEAR(firstS, 0, 0.001);
    EXPECT_NEAR(lastS, 2 * TwoTicksS, 0.002);
    EXPECT_NEAR(RisingEdges(wav.samples, 0, TwoTicksS), 800 * TwoTicksS, 2);
    EXPECT_NEAR(RisingEdges(wav.samples, TwoTicksS, 2 * TwoTicksS), 1200 * TwoTicksS, 2);
}

TEST_F(WavRecording, SilenceBetweenTonesKeepsTheirTiming) {
    // Given a tone at the start and one after half a second of the game's own time
    host::headless::HeadlessOptions options;
    options.wavPath = path_.string();
    host::headless::HeadlessHost headless(testsupport::ParsedScript("wait 10\n"), options, gameFiles);
    console::Console console(headless);
    console.PlayTone(400, 1);
    headless.WaitUntil(console, 500 * Ms, console::WaitEnd::AtTime);
    console.PlayTone(1600, 1);
    headless.WaitUntil(console, 2000 * Ms, console::WaitEnd::AtTime);
    headless.FinishRecording();
    // Then the second tone stands at half a second in the file
    const Wav wav = ReadWav(path_);
    const double oneTickS = TwoTicksS / 2;
    EXPECT_NEAR(static_cast<double>(wav.samples.size()) / RateHz, 0.5 + oneTickS, 0.001);
    EXPECT_EQ(RisingEdges(wav.samples, oneTickS + 0.002, 0.499), 0);
    EXPECT_NEAR(RisingEdges(wav.samples, 0.5, 0.5 + oneTickS), 1600 * oneTickS, 2);
}

TEST_F(WavRecording, RunEndingDuringAToneCutsIt) {
    host::common::WavRecorder recorder(path_.string());
    ASSERT_TRUE(recorder.Outcome().Ok());
    console::ToneEvent tone;
    tone.startNs = 0;
    tone.lengthNs = 200 * Ms;
    tone.frequencyHz = 800;
    recorder.Add(tone);
    recorder.AdvanceTo(20 * Ms);
    recorder.Finish(50 * Ms);
    EXPECT_TRUE(recorder.Outcome().Ok());
    const Wav wav = ReadWav(path_);
    EXPECT_EQ(wav.samples.size(), static_cast<std::size_t>(RateHz / 20));
    EXPECT_EQ(wav.dataSize, wav.samples.size() * 2);
}

TEST_F(WavRecording, RecordingWithoutTonesIsAnEmptyValidFile) {
    { host::common::WavRecorder recorder(path_.string()); }
    const Wav wav = ReadWav(path_);
    EXPECT_EQ(wav.riff, "RIFF");
    EXPECT_EQ(wav.dataSize, 0u);
    EXPECT_EQ(wav.riffSize, 36u);
    EXPECT_TRUE(wav.samples.empty());
}

TEST(WavRecorder, AnUnwritablePathFailsWithTheSystemsReason) {
    host::common::WavRecorder recorder("/nonexistent/vormlin/out.wav");
    EXPECT_FALSE(recorder.Outcome().Ok());
    EXPECT_EQ(recorder.Outcome().SystemError(), ENOENT);
    EXPECT_EQ(recorder.Outcome().Text(),
              std::string("cannot write the sound recording '/nonexistent/vormlin/out.wav': ") +
                  std::strerror(ENOENT));
    recorder.AdvanceTo(1000 * Ms);
    recorder.Finish(1000 * Ms);
    EXPECT_FALSE(recorder.Outcome().Ok());
}

}  // namespace
