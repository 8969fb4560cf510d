#pragma once
// The headless host: no window and no audio device, a virtual clock and a key
// script, for tests, demos and level checks. Runs are fast and deterministic:
// the same script and start time give the same screens and the same sound.
//
// The virtual clock (console/virtual_clock.h) starts at 0. Every clock reading
// and keyboard poll moves it on by exactly 1 ms after the console has its answer; a wait jumps it straight
// to the moment waited for, carrying out the script's commands that fall due on
// the way at their own times. A command is carried out at the first moment the
// clock has reached its time. After the script's last line the program ends as
// by `quit` (ProgramEnd{0}).
//
// While the game waits in a loop that only polls an empty keyboard and reads
// the clock, the host moves its clock on over the passes that would change
// nothing, up to the last pass before the clock reading or the next command
// could make a difference: every reading, key, capture and sound of the run
// stays what it would have been, only the passes are not made.

#include <cstdint>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/game_files.h"
#include "console/host.h"
#include "console/virtual_clock.h"
#include "host/common/driver/program_driver.h"
#include "host/common/script/script.h"
#include "host/common/script/script_play.h"
#include "host/common/sound/wav_writer.h"

namespace host::headless {

using common::Script;
using common::ScriptAction;
using common::ScriptCommand;

struct HeadlessOptions {
    std::int32_t startHundredths = console::NoonHundredths;
    // The script's name for messages ("vormlin: NAME:LINE: ...").
    std::string scriptName;
    // The script's captures go inside this directory (empty: the working
    // directory at the time of the capture), never over `ownFiles`.
    std::string captureDir;
    const common::OwnFiles* ownFiles = nullptr;
    std::string wavPath;  // empty: no recording
    // Whether the clock moves on over a waiting loop's idle passes (the same
    // run either way, only slower without).
    bool skipIdlePasses = true;
};

class HeadlessHost : public console::Host {
public:
    // The game's files are `files`, which must outlive the host.
    HeadlessHost(Script script, HeadlessOptions options, console::GameFiles& files);
    ~HeadlessHost() override;

    std::int64_t NowNs() override { return nowNs_; }
    std::int32_t StartHundredths() override { return options_.startHundredths; }
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override;
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override;
    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    void SkipIdlePasses(console::Console& console, const console::IdlePasses& passes) override;
    console::GameFiles& Files() override { return files_; }

    // Ends the recording (if any) at the present moment, and says so when it
    // could not be written. Later calls do nothing.
    void FinishRecording();
    // How many idle passes the clock has moved on over so far.
    std::int64_t SkippedPasses() const { return skippedPasses_; }
    // False when a capture or the recording could not be written (each said
    // so on standard error, naming its file): the run has failed.
    bool OutputsOk() const;

private:
    void CarryOutDue(console::Console& console);
    void CarryOut(console::Console& console, const ScriptCommand& command);
    // CarryOut for Keys command `index`, without unpacking it.
    void TypeKeys(console::Console& console, std::size_t index);
    // Says that a capture could not be written, and why (`error`, 0: unknown).
    void CaptureFailed(const ScriptCommand& command, const common::Result& outcome);
    void ReportRecording();

    Script script_;
    HeadlessOptions options_;
    console::GameFiles& files_;
    std::size_t nextCommand_ = 0;
    std::int64_t nowNs_ = 0;
    std::int64_t skippedPasses_ = 0;
    bool capturesOk_ = true;
    bool recordingReported_ = false;
    std::unique_ptr<common::WavRecorder> recorder_;
};

// The headless host's row of a program's table of hosts (program_driver.h):
// chosen by --headless; the whole key script is read and checked before
// anything else happens.
common::Result PrepareHeadlessHost(common::HostSetup& setup);
common::MadeHost MakeHeadlessHost(common::HostSetup& setup);
inline constexpr common::HostChoice HeadlessChoice{
    "headless", [](const common::CommandLine& options) { return options.headless; }, PrepareHeadlessHost,
    MakeHeadlessHost, false};

}  // namespace host::headless
