#include "host/sdl/scripted_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "host/common/report.h"
#include "host/common/screen_capture.h"
#include "host/sdl/sdl_video.h"

namespace host::sdl {

ScriptedRun::ScriptedRun(std::unique_ptr<common::ScriptRecorder> recorder) : recorder_(std::move(recorder)) {}

ScriptedRun::ScriptedRun(common::ScriptCommands commands, std::string scriptName, std::string captureDir)
    : commands_(std::move(commands)),
      scriptName_(std::move(scriptName)),
      captureDir_(std::move(captureDir)) {}

std::int64_t ScriptedRun::NextDueNs() const {
    if (nextCommand_ >= commands_.size()) return std::numeric_limits<std::int64_t>::max();
    return commands_.AtNs(nextCommand_);
}

void ScriptedRun::Key(std::string key) {
    // A replay takes no keys from the window.
    if (Recording()) waiting_.push_back(Waiting{false, std::move(key)});
}

bool ScriptedRun::TakeScreenshot() {
    if (!Recording()) return false;
    waiting_.push_back(Waiting{true, {}});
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
                if (!saved.empty()) recorder_->Shot(nowNs_, std::filesystem::path(saved).filename().string());
            } else {
                recorder_->Key(nowNs_, next.key);
                if (next.key.empty()) {
                    console.NotePress();
                } else {
                    console.TypeKey(std::move(next.key));
                }
            }
        }
        if (!recorder_->Ok() && !recorderReported_) {
            recorderReported_ = true;
            common::Report("cannot write the recording: " + recorder_->Error());
        }
        return;
    }
    while (nextCommand_ < commands_.size() && commands_.AtNs(nextCommand_) <= nowNs_) {
        // Move on first: a command that ends the program must not run again.
        const common::ScriptCommand command = commands_[nextCommand_++];
        CarryOut(console, command);
    }
}

void ScriptedRun::CarryOut(console::Console& console, const common::ScriptCommand& command) {
    std::string path = command.path;
    if (!captureDir_.empty() && !path.empty() && std::filesystem::path(path).is_relative()) {
        path = (std::filesystem::path(captureDir_) / path).string();
    }
    const auto failed = [&] {
        std::string message =
            scriptName_ + ":" + std::to_string(command.line) + ": error: cannot write '" + command.path + "'";
        if (errno != 0) message += std::string(": ") + std::strerror(errno);
        common::Report(message);
    };
    switch (command.action) {
        case common::ScriptAction::Keys:
            for (const std::string& key : command.keys) {
                if (key.empty()) {
                    console.NotePress();
                } else {
                    console.TypeKey(key);
                }
            }
            break;
        case common::ScriptAction::Shot:
            errno = 0;
            if (!common::WriteScreenPng(console, path)) failed();
            break;
        case common::ScriptAction::Cells: {
            const std::string text = common::ScreenCellsText(console);
            errno = 0;
            std::FILE* file = std::fopen(path.c_str(), "wb");
            bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
            if (file != nullptr && std::fclose(file) != 0) written = false;
            if (!written) failed();
            break;
        }
        case common::ScriptAction::Quit:
        case common::ScriptAction::End:
            throw console::ProgramEnd{0};
    }
}

void ScriptedRun::Finish(bool endedByItself) {
    if (!recorder_) return;
    recorder_->Finish(nowNs_, endedByItself);
    if (!recorder_->Ok() && !recorderReported_) {
        recorderReported_ = true;
        common::Report("cannot write the recording: " + recorder_->Error());
    }
}

}  // namespace host::sdl
