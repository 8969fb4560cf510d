// The entry point of the window module (window_module.h).

#include "host/sdl/window_module.h"

#include <memory>

namespace {

// Checked here against the type the loading program calls it by.
[[maybe_unused]] constexpr host::sdl::OpenWindowHostFunction EntryType = &vormlin_open_window_host;

}  // namespace

extern "C" __attribute__((visibility("default"))) console::Host* vormlin_open_window_host(
    const host::sdl::SdlOptions& options, console::GameFiles& files) {
    auto host = std::make_unique<host::sdl::SdlHost>(options, files);
    if (!host->Ready()) return nullptr;
    return host.release();
}
