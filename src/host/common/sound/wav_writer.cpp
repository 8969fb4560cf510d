/*
 * Renders timed tones through the synthesiser into a mono 16-bit WAV file that grows as the run
 * goes on. Tones must be added before AdvanceTo passes their start, since rendered samples are not
 * revised; Finish renders what remains and closes the file. samplesWritten_ both places the next
 * samples and fills the header, which is rewritten after each chunk so that a run cut short leaves
 * a playable file. The first failure stops further rendering and stays as the outcome.
 */
#include "host/common/sound/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace host::common::inline sound {

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr int BytesPerSample = 2;
constexpr std::uint32_t HeaderBytes = 44;
// A WAV file counts its bytes in 32 bits; the recording stops growing there
// (about 13 hours of sound) rather than writing a file no player can read.
constexpr std::int64_t MaxSamples =
    (static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()) - HeaderBytes) / BytesPerSample;
constexpr std::size_t ChunkSamples = 4096;

// Lowest byte first, whatever the machine's own order: 44100 is 0xAC44 and becomes 44 AC 00 00 in
// four bytes.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// Counts the samples standing before `ns`, rounding up since sample 0 stands at 0: 1 ns gives 1,
// one second gives 44100. The 128-bit product is needed because `ns` times 44100 outgrows 64 bits
// after about 58 hours.
std::int64_t SamplesBeforeNs(std::int64_t ns) {
    if (ns <= 0) return 0;
    return static_cast<std::int64_t>((static_cast<__int128>(ns) * WavSampleRateHz + NsPerSecond - 1) /
                                     NsPerSecond);
}

WavRecorder::WavRecorder(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        Fail();
        return;
    }
    opened_ = true;
    WriteHeader();
}

WavRecorder::~WavRecorder() {
    // The smallest time puts the end before sample 0, so an unfinished recording is closed without
    // rendering more.
    if (!finished_) Finish(std::numeric_limits<std::int64_t>::min());
}

void WavRecorder::Fail() {
    // The first failure is the one that tells why.
    if (outcome_.Ok()) outcome_ = Result::Failed("cannot write the sound recording '" + path_ + "'", errno);
}

// `written` is set on failure as well, so the caller can count the samples that did arrive. pwrite
// at a computed place keeps appending independent of the header writes.
bool WavRecorder::Append(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    const auto end = static_cast<off_t>(HeaderBytes + samplesWritten_ * BytesPerSample);
    while (written < count) {
        const ssize_t n = ::pwrite(fd_, bytes + written, count - written, end + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A return of zero sets no errno, and Fail would otherwise report a stale one.
            if (n == 0) errno = ENOSPC;
            Fail();
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

bool WavRecorder::WriteHeader() {
    const auto dataBytes = static_cast<std::uint32_t>(samplesWritten_ * BytesPerSample);
    std::array<std::uint8_t, HeaderBytes> header{};
    auto put = [&](std::size_t at, const char* tag) {
        std::copy(tag, tag + 4, header.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "RIFF");
    // The RIFF size leaves out the file's first 8 bytes: 4410 samples are 8820 data bytes, giving
    // 8856 here in a file of 8864.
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
    std::size_t done = 0;
    while (done < header.size()) {
        const ssize_t n = ::pwrite(fd_, header.data() + done, header.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Fail();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    if (fd_ < 0 || !outcome_.Ok()) return;
    sampleCount = std::min(sampleCount, MaxSamples);
    std::array<std::int16_t, ChunkSamples> samples{};
    std::array<std::uint8_t, ChunkSamples * BytesPerSample> bytes{};
    while (samplesWritten_ < sampleCount && outcome_.Ok()) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(sampleCount - samplesWritten_, static_cast<std::int64_t>(ChunkSamples)));
        synth_.Render(samples.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            PutLe(&bytes[i * BytesPerSample], static_cast<std::uint16_t>(samples[i]), BytesPerSample);
        }
        std::size_t written = 0;
        const bool whole = Append(bytes.data(), count * BytesPerSample, written);
        samplesWritten_ += static_cast<std::int64_t>(written / BytesPerSample);
        if (!whole) {
            // The file keeps the whole samples that reached it, and a header that counts them.
            if (written % BytesPerSample != 0) {
                const auto size = static_cast<off_t>(HeaderBytes + samplesWritten_ * BytesPerSample);
                while (::ftruncate(fd_, size) != 0 && errno == EINTR) {
                }
            }
            WriteHeader();
            return;
        }
        // Comes after the samples, so the header does not count bytes that are not yet in the
        // file.
        WriteHeader();
    }
}

void WavRecorder::AdvanceTo(std::int64_t ns) {
    if (finished_) return;
    RenderUpTo(SamplesBeforeNs(ns));
}

void WavRecorder::Finish(std::int64_t runEndNs) {
    if (finished_) return;
    finished_ = true;
    if (fd_ < 0) return;
    // The last tone sounds on to its end unless the run ended before it.
    const std::int64_t endNs = std::min(synth_.EndNs(), runEndNs);
    RenderUpTo(SamplesBeforeNs(endNs));
    // On Linux the descriptor is gone even when close reports EINTR, so that is neither retried
    // nor counted as a failure.
    if (::close(fd_) != 0 && errno != EINTR) Fail();
    fd_ = -1;
}

}  // namespace host::common::sound
