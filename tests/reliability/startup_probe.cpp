// For ./bench: tells where the window's start-up goes. Preloaded into the
// program (LD_PRELOAD), it hands each of a few SDL calls on to the real one and
// notes, on CLOCK_MONOTONIC in nanoseconds, how long SDL_Init and
// SDL_CreateRenderer took (the X server, the desktop's services and the GL
// driver, none of them the game's) and when the first SDL_RenderPresent
// returned, the first frame (or the first SDL_UpdateWindowSurface or
// SDL_UpdateWindowSurfaceRects, by which a window drawn without a renderer
// shows its frames). Once that frame is shown it writes what it noted
// into the file that VORMLIN_STARTUP_PROBE_FILE names. With
// VORMLIN_PRESENT_PROBE_FILE it also notes the moment every frame is shown
// there, a line "present NS" each, for timing a key press to the frame
// that shows it. With VORMLIN_PROBE_GAMEPAD set, a virtual gamepad is
// plugged in as soon as the program starts SDL's game controllers, for the
// figure of a window with a gamepad. The game is not changed.

#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::int64_t initNs = 0;
std::int64_t rendererNs = 0;

// The real function: the next one after the probe, or, where SDL came with a
// module loaded for itself alone (the game's window), SDL's own.
template <class Function>
Function Real(const char* name) {
    void* real = ::dlsym(RTLD_NEXT, name);
    if (real == nullptr) {
        if (void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD)) real = ::dlsym(sdl, name);
    }
    return reinterpret_cast<Function>(real);
}

}  // namespace

extern "C" int SDL_Init(std::uint32_t flags) {
    static const auto real = Real<int (*)(std::uint32_t)>("SDL_Init");
    const std::int64_t start = Now();
    const int result = real != nullptr ? real(flags) : -1;
    initNs += Now() - start;
    return result;
}

extern "C" int SDL_InitSubSystem(std::uint32_t flags) {
    static const auto real = Real<int (*)(std::uint32_t)>("SDL_InitSubSystem");
    const int result = real != nullptr ? real(flags) : -1;
    constexpr std::uint32_t GameControllers = 0x2000;  // SDL_INIT_GAMECONTROLLER
    constexpr int GameControllerType = 1;              // SDL_JOYSTICK_TYPE_GAMECONTROLLER
    if (result == 0 && (flags & GameControllers) != 0 && std::getenv("VORMLIN_PROBE_GAMEPAD") != nullptr) {
        static const auto attach = Real<int (*)(int, int, int, int)>("SDL_JoystickAttachVirtual");
        if (attach != nullptr) attach(GameControllerType, 6, 15, 1);
    }
    return result;
}

extern "C" void* SDL_CreateRenderer(void* window, int index, std::uint32_t flags) {
    static const auto real = Real<void* (*)(void*, int, std::uint32_t)>("SDL_CreateRenderer");
    const std::int64_t start = Now();
    void* renderer = real != nullptr ? real(window, index, flags) : nullptr;
    rendererNs += Now() - start;
    return renderer;
}

namespace {

// Notes a frame that has just been shown, which took from `start` on.
void NoteFrame(std::int64_t start) {
    static bool reported = false;
    static std::FILE* const presents = [] {
        const char* path = std::getenv("VORMLIN_PRESENT_PROBE_FILE");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    const std::int64_t end = Now();
    if (presents != nullptr) {
        std::fprintf(presents, "present %lld\n", static_cast<long long>(end));
        std::fflush(presents);
    }
    if (reported) return;
    reported = true;
    const char* path = std::getenv("VORMLIN_STARTUP_PROBE_FILE");
    if (path == nullptr) return;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fprintf(file, "first_frame %lld\ninit %lld\nrenderer %lld\nfirst_present %lld\n",
                     static_cast<long long>(end), static_cast<long long>(initNs),
                     static_cast<long long>(rendererNs), static_cast<long long>(end - start));
        std::fclose(file);
    }
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    static const auto real = Real<void (*)(void*)>("SDL_RenderPresent");
    const std::int64_t start = Now();
    if (real != nullptr) real(renderer);
    NoteFrame(start);
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static const auto real = Real<int (*)(void*)>("SDL_UpdateWindowSurface");
    const std::int64_t start = Now();
    const int result = real != nullptr ? real(window) : -1;
    NoteFrame(start);
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static const auto real = Real<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    const std::int64_t start = Now();
    const int result = real != nullptr ? real(window, rects, count) : -1;
    NoteFrame(start);
    return result;
}
