#pragma once
// Carrying out the commands of a key script on the console, for every host
// that plays one (a headless run, a replay in the window): its keys typed, its
// captures written, its end. When each command is due is the host's business.
// Writes only the capture files the script names.

#include <string>

#include "console/console.h"
#include "host/common/script.h"

namespace host::common {

// What became of a command's capture: written, or the errno of the failure.
struct CaptureOutcome {
    bool written = true;
    int error = 0;
};

// Types the command's keys, or writes its capture (a relative path is taken
// under `captureDir` when that is given); `quit` and the script's end end the
// program (console::ProgramEnd with status 0). Keys typed on the script's last
// line are typed, but the run ends in the same moment, before the game can
// poll them: a script that wants them played gives the game time with a final
// `wait`.
CaptureOutcome CarryOutScriptCommand(console::Console& console, const ScriptCommand& command,
                                     const std::string& captureDir);

// "SCRIPT:LINE: error: cannot write 'PATH': REASON", for a capture that failed.
std::string CaptureFailedMessage(const std::string& scriptName, const ScriptCommand& command, int error);

}  // namespace host::common
