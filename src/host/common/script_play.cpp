/*
 * Performs one script command on the console per call and reports how its capture went. Key and
 * pointer commands return the default outcome, written; a failed shot or cells command returns the
 * errno of the failure, which CaptureFailedMessage turns into the line shown for it. Quit and End
 * leave by exception, so they return no outcome.
 */
#include "host/common/script_play.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/common/screen_capture.h"

namespace host::common {

namespace {

std::string CapturePath(const std::string& captureDir, const std::string& path) {
    const std::filesystem::path given(path);
    if (captureDir.empty() || given.is_absolute()) return path;
    return (std::filesystem::path(captureDir) / given).string();
}

}  // namespace

CaptureOutcome CarryOutScriptCommand(console::Console& console, const ScriptCommand& command,
                                     const std::string& captureDir) {
    CaptureOutcome outcome;
    switch (command.action) {
        case ScriptAction::Keys:
            for (const std::string& key : command.keys) {
                if (key.empty()) {
                    console.NotePress();
                } else {
                    console.TypeKey(key);
                }
            }
            break;
        case ScriptAction::Shot:
            // Cleared first, so a failure without a system error reports 0 and the message leaves
            // the reason out.
            errno = 0;
            if (!WriteScreenPng(console, CapturePath(captureDir, command.path))) outcome = {false, errno};
            break;
        case ScriptAction::Cells: {
            const std::string text = ScreenCellsText(console);
            errno = 0;
            std::FILE* file = std::fopen(CapturePath(captureDir, command.path).c_str(), "wb");
            bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
            int error = errno;
            if (file != nullptr && std::fclose(file) != 0) {
                // Buffered bytes may reach the file only at the close, so a failed close also
                // means not written. Its errno counts only when nothing failed before, or the
                // first cause would be lost.
                if (written) error = errno;
                written = false;
            }
            if (!written) outcome = {false, error};
            break;
        }
        case ScriptAction::Pointer:
            console.Point(command.pointer);
            break;
        case ScriptAction::Quit:
        case ScriptAction::End:
            throw console::ProgramEnd{0};
    }
    return outcome;
}

std::string CaptureFailedMessage(const std::string& scriptName, const ScriptCommand& command, int error) {
    std::string message =
        scriptName + ":" + std::to_string(command.line) + ": error: cannot write '" + command.path + "'";
    if (error != 0) message += std::string(": ") + std::strerror(error);
    return message;
}

}  // namespace host::common
