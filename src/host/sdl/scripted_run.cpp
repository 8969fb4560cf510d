/*
 * Carries input to the game at moments of the virtual clock and, in a recording, writes it to the
 * script at those same moments. The constructor used fixes the mode: a recorder makes a recording,
 * a command list a replay. In a recording, Key, Pointer and TakeScreenshot only add to one queue,
 * which CarryOutDue empties in order of arrival; in a replay, CarryOutDue walks the command list
 * instead. MoveTo sets the clock both modes read, so it has to come before CarryOutDue.
 */
#include "host/sdl/scripted_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "console/virtual_clock.h"
#include "host/common/program/report.h"
#include "host/common/script/script_play.h"
#include "host/sdl/sdl_video.h"

namespace host::sdl {

ScriptedRun::ScriptedRun(std::unique_ptr<common::ScriptRecorder> recorder) : recorder_(std::move(recorder)) {}

ScriptedRun::ScriptedRun(common::ScriptCommands commands, std::string scriptName, common::CapturePlace place)
    : commands_(std::move(commands)), scriptName_(std::move(scriptName)), place_(std::move(place)) {}

std::int64_t ScriptedRun::NextDueNs() const {
    if (nextCommand_ >= commands_.size()) return console::NothingDueNs;
    return commands_.AtNs(nextCommand_);
}

void ScriptedRun::Key(std::string key) {
    // A replay takes no keys from the window.
    if (Recording()) waiting_.push_back(Waiting{false, std::move(key), std::nullopt});
}

void ScriptedRun::Pointer(const console::PointerEvent& event) {
    if (Recording()) waiting_.push_back(Waiting{false, {}, event});
}

// False means nothing was queued, as in a replay.
bool ScriptedRun::TakeScreenshot() {
    if (!Recording()) return false;
    waiting_.push_back(Waiting{true, {}, std::nullopt});
    return true;
}

void ScriptedRun::CarryOutDue(console::Console& console, Video& video) {
    if (Recording()) {
        while (!waiting_.empty()) {
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next.shot) {
                // The script names the file alone: a replay writes it where it
                // writes its other captures.
                const std::string saved = video.SaveScreenshot(console);
                // An empty name means no file was saved, so the script gets no entry for it.
                if (!saved.empty()) recorder_->Shot(nowNs_, std::filesystem::path(saved).filename().string());
            } else if (next.pointer) {
                recorder_->Pointer(nowNs_, *next.pointer);
                console.Point(*next.pointer);
            } else {
                // Recorded before it is typed, because TypeKey below is given the string by move.
                recorder_->Key(nowNs_, next.key);
                if (next.key.empty()) {
                    console.NotePress();
                } else {
                    console.TypeKey(std::move(next.key));
                }
            }
        }
        // The flag is shared with Finish, so a failing recorder is reported once per run.
        if (!recorder_->Outcome().Ok() && !recorderReported_) {
            recorderReported_ = true;
            common::ReportIfFailed(recorder_->Outcome());
        }
        return;
    }
    // With commands at 5, 5 and 9 ms and the clock at 7 ms, the first two run and the third stays
    // next.
    while (nextCommand_ < commands_.size() && commands_.AtNs(nextCommand_) <= nowNs_) {
        // Move on first: a command that ends the program must not run again.
        const common::ScriptCommand command = commands_[nextCommand_++];
        CarryOut(console, command);
    }
}

void ScriptedRun::CarryOut(console::Console& console, const common::ScriptCommand& command) {
    const common::Result outcome = common::CarryOutScriptCommand(console, command, place_);
    // A failed command is reported with its script line, and the replay goes on.
    if (!outcome.Ok()) common::ReportIfFailed(common::ScriptFailure(scriptName_, command.line, outcome));
}

void ScriptedRun::Finish(bool endedByItself) {
    if (!recorder_) return;
    recorder_->Finish(nowNs_, endedByItself);
    // Checked after the recorder's own Finish, so a failure in that last step is reported too.
    if (!recorder_->Outcome().Ok() && !recorderReported_) {
        recorderReported_ = true;
        common::ReportIfFailed(recorder_->Outcome());
    }
}

}  // namespace host::sdl
