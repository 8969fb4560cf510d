#pragma once
// Carrying out the commands of a key script on the console, for every host
// that plays one (a headless run, a replay in the window): its keys typed, its
// captures written where the run allows them, its end. When each command is
// due is the host's business. Writes only the capture files the script names,
// never one of the game's own files.

#include <string>

#include "console/console.h"
#include "host/common/program/result.h"
#include "host/common/script/script.h"
#include "host/common/system/own_files.h"

namespace host::common::inline script {

// Where a script's captures may be written.
struct CapturePlace {
    enum class Rule {
        // The player's own script: a relative path inside `dir` (subfolders
        // allowed; never an absolute path, ".." out of it, or a link that
        // leads out), written over a file there.
        Inside,
        // A script from someone else (a replay): a file name alone, made new
        // in `dir`; a name already taken gets the next free one ("x-2.png").
        NewByName,
    };
    Rule rule = Rule::Inside;
    std::string dir;                     // empty: the current directory
    const OwnFiles* ownFiles = nullptr;  // never written, under either rule
};

// Types the command's keys, or writes its capture where `place` allows (a
// capture refused by the place's rule or not written fails, with the
// system's error where there is one; ScriptFailure on the command's line
// tells it as "SCRIPT:LINE: error: cannot write 'PATH': REASON" or
// "SCRIPT:LINE: error: the capture 'PATH' is not written: WHY");
// `quit` and the script's end end the program (console::ProgramEnd with
// status 0). Keys typed on the script's last line are typed, but the run ends
// in the same moment, before the game can poll them: a script that wants them
// played gives the game time with a final `wait`.
Result CarryOutScriptCommand(console::Console& console, const ScriptCommand& command,
                             const CapturePlace& place);

}  // namespace host::common::script
