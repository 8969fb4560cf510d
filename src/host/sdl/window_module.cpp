// The entry points of the window module (window_module.h).

#include "host/sdl/window_module.h"

#include <memory>

#include "host/sdl/sdl_speaker.h"

namespace {

// Checked here against the types the loading program calls them by.
[[maybe_unused]] constexpr host::sdl::OpenWindowHostFunction EntryType = &vormlin_open_window_host;
[[maybe_unused]] constexpr host::sdl::OpenSpeakerFunction SpeakerEntryType = &vormlin_open_speaker;

}  // namespace

// The two names the module shows: exported from the DLL on Windows, the only
// visible ones of the shared object elsewhere.
#ifdef _WIN32
#define VORMLIN_MODULE_ENTRY extern "C" __attribute__((dllexport))
#else
#define VORMLIN_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#endif

VORMLIN_MODULE_ENTRY console::Host* vormlin_open_window_host(const host::sdl::SdlOptions& options,
                                                             console::GameFiles& files) {
    auto host = std::make_unique<host::sdl::SdlHost>(options, files);
    if (!host->Ready()) return nullptr;
    return host.release();
}

VORMLIN_MODULE_ENTRY host::common::Speaker* vormlin_open_speaker(const host::common::ToneClock& clock) {
    auto speaker = std::make_unique<host::sdl::SdlSpeaker>(clock);
    if (!speaker->HasDevice()) return nullptr;
    return speaker.release();
}
