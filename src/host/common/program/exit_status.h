#pragma once
// The program's exit statuses, named. The game itself ends with Success at
// both of its ends; the others come from the host side. Values only.

namespace host::common::inline program {

enum class ExitStatus : int {
    Success = 0,
    // The window or the audio could not start, or the host failed while running:
    // also a run that could not write one of its outputs (a capture of the
    // script, the sound recording), reported once the run is over.
    RuntimeFailure = 1,
    // An unknown or incomplete host option, or a script that cannot be used:
    // nothing was started.
    UsageError = 2,
    // The game directory cannot be entered or created, or an output the player
    // named (the sound recording) cannot be written. Not a mistake in the
    // command line, but like one it ends the program before anything started,
    // with the same value, which scripts that call the program test for.
    SetupFailure = 2,
};

constexpr int StatusCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace host::common::program
