#pragma once
// Recording the speaker (--wav): the game's timed tones rendered through the
// speaker's synthesiser and streamed into a WAV file (mono, 16-bit PCM, 44,100
// samples a second) as the run goes on, so a long run never holds its sound in
// memory. Sample n of the file stands at n / 44,100 seconds after the run
// started, in a window and in a headless run alike. The header's sizes are
// rewritten after every block of samples, so the file is whole at every
// moment, also when a write fails (a full disk): it then holds the samples
// written so far. Used by both hosts.

#include <cstdint>
#include <string>

#include "console/host.h"
#include "host/common/program/result.h"
#include "host/common/sound/tone_synth.h"

namespace host::common::inline sound {

class WavRecorder {
public:
    // Creates (or truncates) the file at `path` and writes a provisional header.
    explicit WavRecorder(const std::string& path);
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;
    // Finishes the file at the last moment rendered if Finish was not called.
    ~WavRecorder();

    // Failed, with the system's error of the first failure, once the file
    // could not be created or a write failed; the recorder then does nothing
    // more. Stays done after a successful Finish.
    const Result& Outcome() const { return outcome_; }

    // Tones arrive in the order they play, as the host receives them.
    void Add(const console::ToneEvent& tone);
    // Every tone not finished at `atNs` ends there.
    void StopAt(std::int64_t atNs);
    // Renders and writes every sample that stands before `ns`.
    void AdvanceTo(std::int64_t ns);
    // Renders on to the end of the last tone (only up to `runEndNs` when the
    // run ended before it), fixes the header's sizes and closes the file.
    // Later calls do nothing.
    void Finish(std::int64_t runEndNs);

    std::int64_t SamplesWritten() const { return samplesWritten_; }

private:
    void Fail();
    // Writes all of `bytes` at the end of the file; false (and failed) when
    // they could not all be written. `written` tells how many were.
    bool Append(const std::uint8_t* bytes, std::size_t count, std::size_t& written);
    // The header with the sizes of the samples written so far.
    bool WriteHeader();
    void RenderUpTo(std::int64_t sampleCount);

    int fd_ = -1;
    bool opened_ = false;
    bool finished_ = false;
    ToneSynth synth_{WavSampleRateHz};
    std::int64_t samplesWritten_ = 0;
    std::string path_;
    Result outcome_ = Result::Done();
};

// How many samples stand before the moment `ns` after the run started.
std::int64_t SamplesBeforeNs(std::int64_t ns);

}  // namespace host::common::sound
