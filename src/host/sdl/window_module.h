#pragma once
// The window host as a module of its own, vormlin-window.so: the program loads
// it, and with it SDL and the libraries of the window, the sound and the X
// server, only when it opens a window or sounds the terminal's tones, so
// headless runs and the level checker never load them. This header names the
// module and its two entry points, the window and the speaker alone; it
// includes no SDL, and the program that loads the module needs nothing else
// of host/sdl.

#include "console/game_files.h"
#include "console/host.h"
#include "host/common/sound/speaker.h"
#include "host/sdl/sdl_host.h"

namespace host::sdl {

// The module's file name: beside the program in a build, in the program's
// private library directory once installed.
#ifdef _WIN32
inline constexpr const char* WindowModuleFileName = "vormlin-window.dll";
#else
inline constexpr const char* WindowModuleFileName = "vormlin-window.so";
#endif

// The entry point's name, and its type: it opens the window (see SdlHost) and
// returns the host, which the caller owns and deletes through console::Host;
// nullptr when no window could be opened (the reason is on standard error).
// The module must stay loaded as long as the host lives.
inline constexpr const char* OpenWindowHostEntry = "vormlin_open_window_host";
using OpenWindowHostFunction = console::Host* (*)(const SdlOptions& options, console::GameFiles& files);

// The other entry point: opens the default audio device alone (see
// SdlSpeaker), its tones on `clock`, which must outlive the speaker, and
// returns the speaker, which the caller owns and deletes through
// common::Speaker; nullptr when there is no device (one line on standard
// error says so). The module must stay loaded as long as the speaker lives.
inline constexpr const char* OpenSpeakerEntry = "vormlin_open_speaker";
using OpenSpeakerFunction = common::Speaker* (*)(const common::ToneClock& clock);

}  // namespace host::sdl

extern "C" console::Host* vormlin_open_window_host(const host::sdl::SdlOptions& options,
                                                   console::GameFiles& files);
extern "C" host::common::Speaker* vormlin_open_speaker(const host::common::ToneClock& clock);
