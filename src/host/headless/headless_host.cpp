#include "host/headless/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/virtual_clock.h"
#include "host/common/program/report.h"
#include "host/common/script/script_play.h"

namespace host::headless {

HeadlessHost::HeadlessHost(Script script, HeadlessOptions options, console::GameFiles& files)
    : script_(std::move(script)), options_(std::move(options)), files_(files) {
    if (!options_.wavPath.empty()) {
        recorder_ = std::make_unique<common::WavRecorder>(options_.wavPath);
        ReportRecording();
    }
}

HeadlessHost::~HeadlessHost() { FinishRecording(); }

void HeadlessHost::AfterCall(console::Console& console, console::HostCall, bool) {
    // The console has its answer before the clock moves on, so the run's first
    // clock reading is exactly the start time (deliberate: the random seed and
    // so every scripted run depends on it).
    nowNs_ += console::VirtualNsPerCall;
    CarryOutDue(console);
}

void HeadlessHost::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    const std::uint64_t presses = console.PressCount();
    // Commands already due (a wait right at the start of the run) come first.
    CarryOutDue(console);
    while (nowNs_ < ns) {
        if (end == console::WaitEnd::AtTimeOrPress && console.PressCount() != presses) return;
        std::int64_t next = ns;
        if (nextCommand_ < script_.commands.size()) {
            next = std::min(next, std::max(nowNs_, script_.commands.AtNs(nextCommand_)));
        }
        nowNs_ = next;
        CarryOutDue(console);
    }
}

void HeadlessHost::QueueTone(const console::ToneEvent& tone) {
    if (!recorder_) return;
    // Everything before now is settled: render it, so the recorder holds only
    // the tones still to come.
    recorder_->AdvanceTo(nowNs_);
    recorder_->Add(tone);
}

void HeadlessHost::StopTones(std::int64_t atNs) {
    if (!recorder_) return;
    recorder_->AdvanceTo(std::min(nowNs_, atNs));
    recorder_->StopAt(atNs);
}

void HeadlessHost::SkipIdlePasses(console::Console&, const console::IdlePasses& passes) {
    // After the script's last command the run ends at the next call: nothing to move over.
    if (!options_.skipIdlePasses || nextCommand_ >= script_.commands.size()) return;
    const std::int64_t count = console::IdlePassesToSkip(passes, nowNs_, script_.commands.AtNs(nextCommand_));
    nowNs_ += console::IdlePassesNs(passes, count);
    skippedPasses_ += count;
}

void HeadlessHost::FinishRecording() {
    if (!recorder_) return;
    recorder_->Finish(nowNs_);
    ReportRecording();
}

void HeadlessHost::ReportRecording() {
    if (recordingReported_ || recorder_->Outcome().Ok()) return;
    recordingReported_ = true;
    common::ReportIfFailed(recorder_->Outcome());
}

bool HeadlessHost::OutputsOk() const { return capturesOk_ && (!recorder_ || recorder_->Outcome().Ok()); }

void HeadlessHost::CarryOutDue(console::Console& console) {
    while (nextCommand_ < script_.commands.size() && script_.commands.AtNs(nextCommand_) <= nowNs_) {
        // Move on first: a command that ends the program must not run again.
        const std::size_t index = nextCommand_++;
        if (script_.commands.ActionAt(index) == ScriptAction::Keys) {
            TypeKeys(console, index);
        } else {
            CarryOut(console, script_.commands[index]);
        }
    }
}

void HeadlessHost::TypeKeys(console::Console& console, std::size_t index) {
    // The keys go from the packed script into the keyboard as they stand there.
    common::ScriptCommands::KeyReader keys = script_.commands.KeysAt(index);
    std::string_view key;
    while (keys.Next(key)) {
        if (key.empty()) {
            console.NotePress();
        } else {
            console.TypeKey(std::string(key));
        }
    }
}

void HeadlessHost::CarryOut(console::Console& console, const ScriptCommand& command) {
    const common::CapturePlace place{common::CapturePlace::Rule::Inside, options_.captureDir,
                                     options_.ownFiles};
    const common::Result outcome = common::CarryOutScriptCommand(console, command, place);
    if (!outcome.Ok()) CaptureFailed(command, outcome);
}

void HeadlessHost::CaptureFailed(const ScriptCommand& command, const common::Result& outcome) {
    // The run goes on to the script's end, and then fails.
    capturesOk_ = false;
    common::ReportIfFailed(common::ScriptFailure(options_.scriptName, command.line, outcome));
}

common::Result PrepareHeadlessHost(common::HostSetup& setup) {
    return common::LoadWholeScript(setup, setup.scriptPath, setup.options.scriptPath);
}

common::MadeHost MakeHeadlessHost(common::HostSetup& setup) {
    HeadlessOptions options;
    options.startHundredths = setup.options.startHundredths;
    options.scriptName = setup.options.scriptPath;
    options.captureDir = setup.startDir;
    options.ownFiles = setup.ownFiles;
    options.wavPath = setup.wavPath;
    auto made = std::make_unique<HeadlessHost>(std::move(setup.script), options, setup.files);
    HeadlessHost* headless = made.get();
    return common::MadeHost{std::move(made), [headless] { headless->FinishRecording(); },
                            [headless] { return headless->OutputsOk(); }};
}

}  // namespace host::headless
