// The entry points of the window module (window_module.h).

#include "host/sdl/window_module.h"

#include <memory>

#include "host/sdl/sdl_speaker.h"

namespace {

// Checked here against the types the loading program calls them by.
[[maybe_unused]] constexpr host::sdl::OpenWindowHostFunction EntryType = &vormlin_open_window_host;
[[maybe_unused]] constexpr host::sdl::OpenSpeakerFunction SpeakerEntryType = &vormlin_open_speaker;

}  // namespace

extern "C" __attribute__((visibility("default"))) console::Host* vormlin_open_window_host(
    const host::sdl::SdlOptions& options, console::GameFiles& files) {
    auto host = std::make_unique<host::sdl::SdlHost>(options, files);
    if (!host->Ready()) return nullptr;
    return host.release();
}

extern "C" __attribute__((visibility("default"))) host::common::Speaker* vormlin_open_speaker(
    const host::common::ToneClock& clock) {
    auto speaker = std::make_unique<host::sdl::SdlSpeaker>(clock);
    if (!speaker->HasDevice()) return nullptr;
    return speaker.release();
}
