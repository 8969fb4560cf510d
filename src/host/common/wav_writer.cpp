/*
 * Renders tones from a synthesizer into a 16-bit mono WAV file as the run's time moves on. A
 * header with a zero length goes in first to hold the place, samples follow it in chunks, and
 * finishing rewrites the header with the real length. The first failed write stops all further
 * output, and once finished the recorder ignores later calls.
 */
#include "host/common/wav_writer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace host::common {

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr int BytesPerSample = 2;
constexpr std::uint32_t HeaderBytes = 44;
// A WAV file counts its bytes in 32 bits; the recording stops growing there
// (about 13 hours of sound) rather than writing a file no player can read.
constexpr std::int64_t MaxSamples =
    (static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()) - HeaderBytes) / BytesPerSample;
constexpr std::size_t ChunkSamples = 4096;

// Lowest byte first, whatever the machine's own order: 0x1234 in two bytes is written as 34 12.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Rounds up, since sample 0 lies at time 0 and already counts as before 1 ns. The product is taken
// in 128 bits because a long time multiplied by the rate can exceed 64.
std::int64_t SamplesBeforeNs(std::int64_t ns) {
    if (ns <= 0) return 0;
    return static_cast<std::int64_t>((static_cast<__int128>(ns) * WavSampleRateHz + NsPerSecond - 1) /
                                     NsPerSecond);
}

WavRecorder::WavRecorder(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    opened_ = file_ != nullptr;
    if (opened_) WriteHeader(0);
}

WavRecorder::~WavRecorder() {
    // The smallest time ends the recording before zero, so no further samples are rendered; the
    // header is still completed for those already written.
    if (!finished_) Finish(std::numeric_limits<std::int64_t>::min());
}

void WavRecorder::WriteHeader(std::uint32_t dataBytes) {
    std::array<std::uint8_t, HeaderBytes> header{};
    auto put = [&](std::size_t at, const char* tag) {
        std::copy(tag, tag + 4, header.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "RIFF");
    // This size leaves out the 8 bytes of the tag and itself: 100 samples make 200 data bytes and
    // 236 here. MaxSamples keeps the sum within 32 bits.
    PutLe(&header[4], 36 + dataBytes, 4);
    put(8, "WAVE");
    put(12, "fmt ");
    PutLe(&header[16], 16, 4);  // the format chunk's size
    PutLe(&header[20], 1, 2);   // PCM
    PutLe(&header[22], 1, 2);   // mono
    PutLe(&header[24], WavSampleRateHz, 4);
    PutLe(&header[28], WavSampleRateHz * BytesPerSample, 4);
    PutLe(&header[32], BytesPerSample, 2);
    PutLe(&header[34], 8 * BytesPerSample, 2);
    put(36, "data");
    PutLe(&header[40], dataBytes, 4);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        failed_ = true;
    }
}

void WavRecorder::Add(const console::ToneEvent& tone) {
    if (finished_) return;
    synth_.Add(tone);
}

void WavRecorder::StopAt(std::int64_t atNs) {
    if (finished_) return;
    // Samples already written cannot be taken back; the stop takes effect from
    // the first sample not yet rendered.
    synth_.StopAt(atNs);
}

void WavRecorder::RenderUpTo(std::int64_t sampleCount) {
    if (file_ == nullptr || failed_) return;
    // The count is a total from the start of the recording, so a target at or below
    // samplesWritten_ writes nothing.
    sampleCount = std::min(sampleCount, MaxSamples);
    std::array<std::int16_t, ChunkSamples> samples{};
    std::array<std::uint8_t, ChunkSamples * BytesPerSample> bytes{};
    while (samplesWritten_ < sampleCount && !failed_) {
        // With 10000 samples to go, the rounds take 4096, 4096 and 1808.
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(sampleCount - samplesWritten_, static_cast<std::int64_t>(ChunkSamples)));
        synth_.Render(samples.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            PutLe(&bytes[i * BytesPerSample], static_cast<std::uint16_t>(samples[i]), BytesPerSample);
        }
        if (std::fwrite(bytes.data(), BytesPerSample, count, file_) != count) failed_ = true;
        samplesWritten_ += static_cast<std::int64_t>(count);
    }
}

void WavRecorder::AdvanceTo(std::int64_t ns) {
    if (finished_) return;
    RenderUpTo(SamplesBeforeNs(ns));
}

void WavRecorder::Finish(std::int64_t runEndNs) {
    if (finished_) return;
    // Set before the file is looked at, so a recorder whose file never opened is finished too.
    finished_ = true;
    if (file_ == nullptr) return;
    // The last tone sounds on to its end unless the run ended before it.
    const std::int64_t endNs = std::min(synth_.EndNs(), runEndNs);
    RenderUpTo(SamplesBeforeNs(endNs));
    if (!failed_) {
        // Must come after the last sample, as it moves the file position back to the start.
        WriteHeader(static_cast<std::uint32_t>(samplesWritten_ * BytesPerSample));
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
}

}  // namespace host::common
