#pragma once
// A game being recorded as a key script: the keys typed and the screenshots
// taken, each at the moment of the run's clock at which the game received it,
// with the waits between them, so that a headless run of the script (or a
// window replay) gives the game the same keys at the same moments. The script
// opens with comments naming its start clock and how to replay it. Lines are
// written as they come, so a run that is cut short leaves the script up to
// there. Writes only its own file.

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "host/common/program/result.h"

namespace host::common::inline script {

class ScriptRecorder {
public:
    // Starts the script in `path`: the run starts at `startHundredths` (time of
    // day) and was given the game switches `commandText`. `shownPath` names
    // the script in its own replay line.
    ScriptRecorder(const std::string& path, const std::string& shownPath, std::int32_t startHundredths,
                   const std::string& commandText);
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder();

    // A key typed at `atNs` (a key text as the keyboard buffer holds it; empty:
    // a press without a character).
    void Key(std::int64_t atNs, const std::string& key);
    // A screenshot taken at `atNs` into a file named `name`.
    void Shot(std::int64_t atNs, const std::string& name);
    void Pointer(std::int64_t atNs, const console::PointerEvent& event);
    // The run ended at `atNs`: closed (the script quits there) or by the game
    // itself (the script lets the game end by itself first). Later calls do nothing.
    void Finish(std::int64_t atNs, bool endedByItself);

    // Failed once the script could not be written, with the system's error
    // where it gave one.
    const Result& Outcome() const { return outcome_; }

private:
    void WaitUntil(std::int64_t atNs);
    void Line(const std::string& text);

    std::FILE* file_ = nullptr;
    Result outcome_ = Result::Done();
    std::int64_t cursorNs_ = 0;
    bool finished_ = false;
};

}  // namespace host::common::script
