// The window host on SDL2: window and renderer, keyboard, real clock, the audio
// device's callback and the WAV recording.
//
// Time: NowNs is a steady clock from construction; the game's time of day is
// the local time at that moment plus NowNs. The game never waits on events, so
// all of the window's work happens in AfterCall and WaitUntil: events are
// pumped there, the screen is shown there, and there the host rests while the
// game has nothing to do.

#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "host/common/screen_capture.h"
#include "host/common/tone_synth.h"
#include "host/common/wav_writer.h"
#include "host/sdl/typed_text.h"

namespace host::sdl {

namespace {

constexpr std::int64_t NsPerMs = 1000000;
constexpr std::int64_t NsPerSecond = 1000000000;
constexpr int OriginalHeightPx = 240;  // the 4:3 shape the picture was made for, at 320 wide
constexpr int AudioRequestHz = 44100;
constexpr int AudioBufferSamples = 512;  // about 12 ms a buffer
// Events are looked at no more often than this while the game is busy.
constexpr std::int64_t PumpIntervalNs = NsPerMs;
// This many calls in a row in which nothing happened, and the host rests.
constexpr int QuietCallsBeforeRest = 2;
// The longest single rest, so a wait for a key still looks round now and then.
constexpr std::int64_t LongestRestNs = 100 * NsPerMs;
// No frame is shown this close to the end of a wait.
constexpr std::int64_t PresentMarginNs = 5 * NsPerMs;
constexpr int DefaultRefreshHz = 60;
constexpr int ScreenshotLimit = 9999;
constexpr int TextScreenWidthPx = console::TextColumns * 8;
constexpr int TextScreenHeightPx = console::ScreenRows * 16;

std::uint32_t Argb(const console::Rgb6& level) {
    const auto scale = [](std::uint8_t v) { return static_cast<std::uint32_t>((v * 255 + 31) / 63); };
    return 0xFF000000u | (scale(level.red) << 16) | (scale(level.green) << 8) | scale(level.blue);
}

// The PC's clock ticks (65,536 timer counts each): the game's clock reading
// changes only when one begins.
std::int64_t ClockTickAt(std::int64_t ns) {
    if (ns <= 0) return 0;
    return static_cast<std::int64_t>((static_cast<__int128>(ns) * console::TimerHz) /
                                     (static_cast<__int128>(console::ClockTickTimerCounts) * NsPerSecond));
}
std::int64_t ClockTickStartNs(std::int64_t tick) {
    const __int128 scaled = static_cast<__int128>(tick) * console::ClockTickTimerCounts * NsPerSecond;
    return static_cast<std::int64_t>((scaled + console::TimerHz - 1) / console::TimerHz);
}

std::int32_t LocalHundredthsNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10, 0, 99);
    const long long total =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 100 + hundredths;
    return static_cast<std::int32_t>(total % console::HundredthsPerDay);
}

// The text a key gives that typing text does not deliver; empty for others.
std::string SpecialKeyText(const SDL_Keysym& key) {
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    std::string_view text;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            text = console::EnterKey;
            break;
        case SDLK_ESCAPE:
            text = console::EscapeKey;
            break;
        case SDLK_BACKSPACE:
            text = console::BackspaceKey;
            break;
        case SDLK_TAB:
            text = console::TabKey;
            break;
        case SDLK_UP:
            text = console::UpKey;
            break;
        case SDLK_DOWN:
            text = console::DownKey;
            break;
        case SDLK_LEFT:
            text = console::LeftKey;
            break;
        case SDLK_RIGHT:
            text = console::RightKey;
            break;
        case SDLK_HOME:
            text = console::HomeKey;
            break;
        case SDLK_END:
            text = console::EndKey;
            break;
        case SDLK_PAGEUP:
            text = console::PageUpKey;
            break;
        case SDLK_PAGEDOWN:
            text = console::PageDownKey;
            break;
        case SDLK_INSERT:
            text = console::InsertKey;
            break;
        case SDLK_DELETE:
            text = console::DeleteKey;
            break;
        case SDLK_F11:
            text = console::FunctionKeys[10];
            break;
        case SDLK_F12:
            text = console::FunctionKeys[11];
            break;
        default:
            break;
    }
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F10) text = console::FunctionKeys[key.sym - SDLK_F1];
    // Without Num Lock the keypad is the PC's second set of cursor keys.
    if (!numLock) {
        switch (key.sym) {
            case SDLK_KP_8:
                text = console::UpKey;
                break;
            case SDLK_KP_2:
                text = console::DownKey;
                break;
            case SDLK_KP_4:
                text = console::LeftKey;
                break;
            case SDLK_KP_6:
                text = console::RightKey;
                break;
            case SDLK_KP_7:
                text = console::HomeKey;
                break;
            case SDLK_KP_1:
                text = console::EndKey;
                break;
            case SDLK_KP_9:
                text = console::PageUpKey;
                break;
            case SDLK_KP_3:
                text = console::PageDownKey;
                break;
            case SDLK_KP_0:
                text = console::InsertKey;
                break;
            case SDLK_KP_PERIOD:
                text = console::DeleteKey;
                break;
            default:
                break;
        }
    }
    return std::string(text);
}

// Keys that are pressed but type nothing: Shift, Ctrl, Alt and the lock keys.
bool IsModifierAlone(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct SdlHost::Impl {
    explicit Impl(const SdlOptions& opts) : options(opts) {}

    SdlOptions options;
    bool ready = false;
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* pictureTexture = nullptr;  // 320x200, nearest pixels
    SDL_Texture* textTexture = nullptr;     // 640x400, nearest pixels
    SDL_Texture* sharpTexture = nullptr;    // the whole-factor enlargement, smoothed to the window
    int sharpWidthPx = 0;
    int sharpHeightPx = 0;
    bool renderTargets = false;
    int maxTextureWidthPx = 0;
    int maxTextureHeightPx = 0;
    std::vector<std::uint32_t> pixels;

    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const std::int32_t startHundredths = LocalHundredthsNow();

    // Presenting.
    std::uint64_t presentedVersion = 0;
    bool windowChanged = true;
    // Nothing is shown while the window is minimised or hidden (a present
    // that waits for the display could wait for ever there).
    bool windowHidden = false;
    std::int64_t nextPresentNs = 0;
    std::int64_t frameIntervalNs = NsPerSecond / DefaultRefreshHz;
    std::int64_t lastPumpNs = -PumpIntervalNs;

    // Resting while the game waits.
    std::uint64_t versionAtLastCall = 0;
    std::uint64_t pressesAtLastCall = 0;
    std::int64_t lastClockReadTick = -1;
    int quietCalls = 0;

    // Sound. The synthesiser belongs to the audio callback once the device runs.
    SDL_AudioDeviceID audioDevice = 0;
    std::mutex audioMutex;
    std::unique_ptr<common::ToneSynth> synth;
    std::int64_t audioLagSamples = 0;
    std::int64_t audioBufferSamples = AudioBufferSamples;

    std::unique_ptr<common::WavRecorder> recorder;
    bool recordingFinished = false;
    std::int64_t recordedToNs = 0;

    std::int64_t Now() const {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // --- Start and end ---

    void Open() {
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "vormlin: cannot open the window: %s\n", SDL_GetError());
            return;
        }
        sdlStarted = true;
        if (!OpenWindow()) return;
        ready = true;
        OpenAudio();
        SDL_StartTextInput();
    }

    bool OpenWindow() {
        const int heightUnitPx = options.squarePixels ? console::PictureHeightPx : OriginalHeightPx;
        int scale = std::max(1, options.scale);
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            while (scale > 1 &&
                   (scale * console::PictureWidthPx > usable.w || scale * heightUnitPx > usable.h))
                --scale;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window = SDL_CreateWindow("Vormlin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  scale * console::PictureWidthPx, scale * heightUnitPx, flags);
        if (window == nullptr) {
            std::fprintf(stderr, "vormlin: cannot open the window: %s\n", SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window, console::PictureWidthPx, console::PictureHeightPx);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr) {
            std::fprintf(stderr, "vormlin: cannot draw in the window: %s\n", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            renderTargets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
            maxTextureWidthPx = info.max_texture_width;
            maxTextureHeightPx = info.max_texture_height;
        }
        if (!CreateSourceTextures()) {
            std::fprintf(stderr, "vormlin: cannot draw in the window: %s\n", SDL_GetError());
            return false;
        }
        if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
        NoteDisplay();
        return true;
    }

    bool CreateSourceTextures() {
        DestroyTextures();
        pictureTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           console::PictureWidthPx, console::PictureHeightPx);
        textTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        TextScreenWidthPx, TextScreenHeightPx);
        if (pictureTexture == nullptr || textTexture == nullptr) return false;
        SDL_SetTextureScaleMode(pictureTexture, SDL_ScaleModeNearest);
        SDL_SetTextureScaleMode(textTexture, SDL_ScaleModeNearest);
        return true;
    }

    void DestroyTextures() {
        for (SDL_Texture** texture : {&pictureTexture, &textTexture, &sharpTexture}) {
            if (*texture != nullptr) SDL_DestroyTexture(*texture);
            *texture = nullptr;
        }
        sharpWidthPx = 0;
        sharpHeightPx = 0;
    }

    void OpenAudio() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec wanted{};
        wanted.freq = AudioRequestHz;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = AudioBufferSamples;
        wanted.callback = &Impl::AudioCallback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (audioDevice == 0) return;
        {
            std::lock_guard<std::mutex> lock(audioMutex);
            synth = std::make_unique<common::ToneSynth>(obtained.freq);
            audioBufferSamples = std::max<std::int64_t>(obtained.samples, 64);
            // The synthesiser runs one buffer and a little behind the game's
            // clock, so a tone queued now has not yet been passed by when its
            // buffer is filled: it sounds whole, after the same short delay.
            audioLagSamples = audioBufferSamples + obtained.freq / 250;
        }
        SDL_PauseAudioDevice(audioDevice, 0);
    }

    void Close() {
        if (audioDevice != 0) SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
        FinishRecording();
        DestroyTextures();
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        renderer = nullptr;
        window = nullptr;
        if (sdlStarted) SDL_Quit();
        sdlStarted = false;
    }

    void FinishRecording() {
        if (recorder == nullptr || recordingFinished) return;
        recordingFinished = true;
        recorder->Finish(Now());
    }

    // --- Sound ---

    static void SDLCALL AudioCallback(void* userdata, Uint8* stream, int length) {
        static_cast<Impl*>(userdata)->FillAudio(reinterpret_cast<std::int16_t*>(stream),
                                                static_cast<std::size_t>(length) / sizeof(std::int16_t));
    }

    void FillAudio(std::int16_t* out, std::size_t count) {
        std::lock_guard<std::mutex> lock(audioMutex);
        if (synth == nullptr) {
            std::fill(out, out + count, std::int16_t{0});
            return;
        }
        // Keep the sound on the game's clock: the samples rendered now stand a
        // fixed lag behind it, so that a tone queued now (the next one of a
        // tune comes a little before the one sounding ends) has not been passed
        // by yet. Where the device has run early or fallen behind, the
        // synthesiser is put back on time only while the speaker is silent,
        // where no one can hear it; after a long stall it skips ahead regardless.
        const std::int64_t target = synth->FirstSampleAtOrAfter(Now()) - audioLagSamples;
        const std::int64_t rendered = synth->SamplesRendered();
        const auto wanted = static_cast<std::int64_t>(count);
        if (rendered < target - audioBufferSamples) {
            if (synth->SilentUntil(target) || rendered < target - synth->SampleRateHz() / 5) {
                synth->SkipTo(target);
            }
        } else if (rendered > target + synth->SampleRateHz() / 1000 &&
                   synth->SilentUntil(rendered + wanted)) {
            // Early: as much silence first as the device is ahead.
            const auto early = static_cast<std::size_t>(std::min(rendered - target, wanted));
            std::fill(out, out + early, std::int16_t{0});
            synth->Render(out + early, count - early);
            return;
        }
        synth->Render(out, count);
    }

    void QueueTone(const console::ToneEvent& tone) {
        if (recorder != nullptr && !recordingFinished) recorder->Add(tone);
        std::lock_guard<std::mutex> lock(audioMutex);
        if (synth != nullptr) synth->Add(tone);
    }

    void StopTones(std::int64_t atNs) {
        if (recorder != nullptr && !recordingFinished) recorder->StopAt(atNs);
        std::lock_guard<std::mutex> lock(audioMutex);
        if (synth != nullptr) synth->StopAt(atNs);
    }

    void AdvanceRecording(std::int64_t now) {
        if (recorder == nullptr || recordingFinished || now - recordedToNs < 20 * NsPerMs) return;
        recorder->AdvanceTo(now);
        recordedToNs = now;
    }

    // --- Events and keys ---

    void PumpEvents(console::Console& console) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) HandleEvent(console, event);
        lastPumpNs = Now();
    }

    void HandleEvent(console::Console& console, const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                throw console::ProgramEnd{0};
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        throw console::ProgramEnd{0};
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        windowHidden = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        windowHidden = false;
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        NoteDisplay();
                        break;
                    default:
                        break;
                }
                windowChanged = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                CreateSourceTextures();
                windowChanged = true;
                break;
            case SDL_KEYDOWN:
                HandleKey(console, event.key);
                break;
            case SDL_TEXTINPUT:
                for (auto& key : TypedTextKeys(event.text.text)) {
                    if (key.empty()) {
                        console.NotePress();
                    } else {
                        console.TypeKey(std::move(key));
                    }
                }
                break;
            default:
                break;
        }
    }

    void HandleKey(console::Console& console, const SDL_KeyboardEvent& event) {
        const SDL_Keysym& key = event.keysym;
        const bool repeat = event.repeat != 0;
        if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
            if (!repeat) ToggleFullscreen();
            return;
        }
        if (key.sym == SDLK_PRINTSCREEN) {
            if (!repeat) SaveScreenshot(console);
            return;
        }
        if (IsModifierAlone(key.sym)) {
            if (!repeat) console.NotePress();
            return;
        }
        std::string text = SpecialKeyText(key);
        if (!text.empty()) {
            console.TypeKey(std::move(text));
            return;
        }
        // Ctrl or Alt with a key types no text here, but it is a press all the same.
        if ((key.mod & (KMOD_CTRL | KMOD_ALT)) != 0) console.NotePress();
    }

    void ToggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        windowChanged = true;
    }

    void SaveScreenshot(const console::Console& console) {
        for (int number = 1; number <= ScreenshotLimit; ++number) {
            char name[32];
            std::snprintf(name, sizeof name, "vormlin-%04d.png", number);
            std::error_code error;
            if (std::filesystem::exists(name, error) || error) continue;
            if (!common::WriteScreenPng(console, name))
                std::fprintf(stderr, "vormlin: cannot write %s\n", name);
            return;
        }
        std::fprintf(stderr, "vormlin: no free name for a screenshot\n");
    }

    // --- Presenting ---

    void NoteDisplay() {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window);
        int refreshHz = DefaultRefreshHz;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
            refreshHz = mode.refresh_rate;
        }
        // A little under one refresh, so a present waits for vsync only briefly.
        frameIntervalNs = std::max<std::int64_t>(NsPerSecond / refreshHz - NsPerMs, NsPerMs);
    }

    bool PresentPending(const console::Console& console) const {
        return !windowHidden && (windowChanged || console.ScreenVersion() != presentedVersion);
    }

    void MaybePresent(const console::Console& console, std::int64_t now) {
        if (!PresentPending(console) || now < nextPresentNs) return;
        Draw(console);
        presentedVersion = console.ScreenVersion();
        windowChanged = false;
        nextPresentNs = Now() + frameIntervalNs;
    }

    // Fills the source texture with what the screen shows; false for the
    // passing wide mode, which shows nothing.
    SDL_Texture* FillSource(const console::Console& console) {
        if (console.Mode() == console::ScreenMode::PictureMode) {
            const auto& picture = console.Picture();
            std::array<std::uint32_t, console::PaletteSize> colours{};
            for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = Argb(console.CurrentPalette()[i]);
            pixels.resize(picture.size());
            for (std::size_t i = 0; i < picture.size(); ++i) pixels[i] = colours[picture[i]];
            SDL_UpdateTexture(pictureTexture, nullptr, pixels.data(),
                              console::PictureWidthPx * static_cast<int>(sizeof(std::uint32_t)));
            return pictureTexture;
        }
        if (console.Mode() == console::ScreenMode::TextMode) {
            const auto& font = console::Font8x16();
            const auto& cells = console.TextCells();
            pixels.assign(static_cast<std::size_t>(TextScreenWidthPx * TextScreenHeightPx), 0xFF000000u);
            for (int row = 0; row < console::ScreenRows; ++row) {
                for (int column = 0; column < console::TextColumns; ++column) {
                    const auto& cell = cells[static_cast<std::size_t>(row * console::TextColumns + column)];
                    // Colours 16-31 would blink; they are shown steady.
                    const std::uint32_t ink =
                        Argb(console::DefaultPalette()[static_cast<std::size_t>(cell.colour & 15)]);
                    for (int y = 0; y < 16; ++y) {
                        const std::uint8_t bits = font[static_cast<std::size_t>(cell.code * 16 + y)];
                        std::uint32_t* line = &pixels[static_cast<std::size_t>(
                            (row * 16 + y) * TextScreenWidthPx + column * 8)];
                        for (int x = 0; x < 8; ++x) {
                            if ((bits & (0x80 >> x)) != 0) line[x] = ink;
                        }
                    }
                }
            }
            SDL_UpdateTexture(textTexture, nullptr, pixels.data(),
                              TextScreenWidthPx * static_cast<int>(sizeof(std::uint32_t)));
            return textTexture;
        }
        return nullptr;
    }

    void Draw(const console::Console& console) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Texture* source = FillSource(console);
        int outputWidthPx = 0;
        int outputHeightPx = 0;
        if (source != nullptr && SDL_GetRendererOutputSize(renderer, &outputWidthPx, &outputHeightPx) == 0 &&
            outputWidthPx > 0 && outputHeightPx > 0) {
            const bool picture = source == pictureTexture;
            const int sourceWidthPx = picture ? console::PictureWidthPx : TextScreenWidthPx;
            const int sourceHeightPx = picture ? console::PictureHeightPx : TextScreenHeightPx;
            // The screen's shape: 4:3 like the monitors of the time, or square pixels.
            const double aspect =
                options.squarePixels ? static_cast<double>(sourceWidthPx) / sourceHeightPx : 4.0 / 3.0;
            SDL_Rect target{};
            if (outputWidthPx >= outputHeightPx * aspect) {
                target.h = outputHeightPx;
                target.w = std::max(1, static_cast<int>(outputHeightPx * aspect + 0.5));
            } else {
                target.w = outputWidthPx;
                target.h = std::max(1, static_cast<int>(outputWidthPx / aspect + 0.5));
            }
            target.x = (outputWidthPx - target.w) / 2;
            target.y = (outputHeightPx - target.h) / 2;
            DrawSharp(source, sourceWidthPx, sourceHeightPx, target);
        }
        SDL_RenderPresent(renderer);
    }

    // Enlarges by the largest whole factor on each axis with nearest pixels, then
    // smooths the rest of the way: crisp pixels, and no rows taller than others.
    void DrawSharp(SDL_Texture* source, int sourceWidthPx, int sourceHeightPx, const SDL_Rect& target) {
        int factorX = std::max(1, target.w / sourceWidthPx);
        int factorY = std::max(1, target.h / sourceHeightPx);
        if (maxTextureWidthPx > 0)
            factorX = std::max(1, std::min(factorX, maxTextureWidthPx / sourceWidthPx));
        if (maxTextureHeightPx > 0)
            factorY = std::max(1, std::min(factorY, maxTextureHeightPx / sourceHeightPx));
        const int sharpWidth = sourceWidthPx * factorX;
        const int sharpHeight = sourceHeightPx * factorY;
        if (renderTargets &&
            (sharpWidth != sharpWidthPx || sharpHeight != sharpHeightPx || sharpTexture == nullptr)) {
            if (sharpTexture != nullptr) SDL_DestroyTexture(sharpTexture);
            sharpTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             sharpWidth, sharpHeight);
            sharpWidthPx = sharpWidth;
            sharpHeightPx = sharpHeight;
            if (sharpTexture != nullptr) SDL_SetTextureScaleMode(sharpTexture, SDL_ScaleModeLinear);
        }
        if (renderTargets && sharpTexture != nullptr && SDL_SetRenderTarget(renderer, sharpTexture) == 0) {
            SDL_RenderCopy(renderer, source, nullptr, nullptr);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_RenderCopy(renderer, sharpTexture, nullptr, &target);
            return;
        }
        // Without render targets: nearest pixels straight to the window.
        SDL_RenderCopy(renderer, source, nullptr, &target);
    }

    // --- Resting ---

    // Sleeps until `deadlineNs` or the next event, whichever comes first;
    // true when an event came (and was handled).
    bool SleepUntil(console::Console& console, std::int64_t deadlineNs) {
        const std::int64_t remaining = deadlineNs - Now();
        if (remaining <= 0) return false;
        if (remaining >= 2 * NsPerMs) {
            SDL_Event event;
            const int timeoutMs =
                static_cast<int>(std::min<std::int64_t>(remaining / NsPerMs - 1, LongestRestNs / NsPerMs));
            if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
                HandleEvent(console, event);
                PumpEvents(console);
                return true;
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
        return false;
    }

    // The game found nothing to do: nothing can change for it before its clock
    // steps on, a key comes or a frame is due, so sleep until then.
    void Rest(console::Console& console, std::int64_t now) {
        std::int64_t deadline = std::min(ClockTickStartNs(ClockTickAt(now) + 1), now + LongestRestNs);
        if (PresentPending(console)) deadline = std::min(deadline, nextPresentNs);
        while (Now() < deadline) {
            if (SleepUntil(console, deadline)) break;
        }
        MaybePresent(console, Now());
    }

    void AfterCall(console::Console& console, console::HostCall call, bool idle) {
        if (!ready) throw console::ProgramEnd{1};
        const bool unchanged =
            console.ScreenVersion() == versionAtLastCall && console.PressCount() == pressesAtLastCall;
        std::int64_t now = Now();
        if (now - lastPumpNs >= PumpIntervalNs) PumpEvents(console);
        MaybePresent(console, now);
        AdvanceRecording(now);
        bool quiet = unchanged && console.PressCount() == pressesAtLastCall;
        if (call == console::HostCall::ClockRead) {
            // Rest only once the game has seen the reading of this clock tick:
            // the first reading of a new tick goes back at once.
            const std::int64_t tick = ClockTickAt(now);
            quiet = quiet && tick == lastClockReadTick;
            lastClockReadTick = tick;
        } else {
            quiet = quiet && idle;
        }
        quietCalls = quiet ? quietCalls + 1 : 0;
        if (quietCalls >= QuietCallsBeforeRest) {
            quietCalls = 0;
            Rest(console, Now());
        }
        versionAtLastCall = console.ScreenVersion();
        pressesAtLastCall = console.PressCount();
    }

    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
        if (!ready) throw console::ProgramEnd{1};
        const std::uint64_t presses = console.PressCount();
        for (;;) {
            PumpEvents(console);
            const std::int64_t now = Now();
            // A frame is not worth ending a wait late for (the next tone would
            // start after a gap): close to the end it waits for the next call.
            const bool endNear = ns - now < PresentMarginNs;
            if (!endNear) MaybePresent(console, now);
            AdvanceRecording(now);
            if (end == console::WaitEnd::AtTimeOrPress && console.PressCount() != presses) break;
            if (Now() >= ns) break;
            std::int64_t deadline = std::min(ns, Now() + LongestRestNs);
            if (!endNear && PresentPending(console)) deadline = std::min(deadline, nextPresentNs);
            SleepUntil(console, deadline);
        }
        versionAtLastCall = console.ScreenVersion();
        pressesAtLastCall = console.PressCount();
    }
};

SdlHost::SdlHost(const SdlOptions& options, console::GameFiles& files)
    : impl_(std::make_unique<Impl>(options)), files_(files) {
    if (!options.wavPath.empty()) {
        impl_->recorder = std::make_unique<common::WavRecorder>(options.wavPath);
        if (!impl_->recorder->Ok())
            std::fprintf(stderr, "vormlin: cannot write %s\n", options.wavPath.c_str());
    }
    impl_->Open();
}

SdlHost::~SdlHost() { impl_->Close(); }

bool SdlHost::Ready() const { return impl_->ready; }
bool SdlHost::HasAudio() const { return impl_->audioDevice != 0; }
void SdlHost::FinishRecording() { impl_->FinishRecording(); }

std::int64_t SdlHost::NowNs() { return impl_->Now(); }
std::int32_t SdlHost::StartHundredths() { return impl_->startHundredths; }

void SdlHost::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    impl_->AfterCall(console, call, idle);
}

void SdlHost::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    impl_->WaitUntil(console, ns, end);
}

void SdlHost::QueueTone(const console::ToneEvent& tone) { impl_->QueueTone(tone); }
void SdlHost::StopTones(std::int64_t atNs) { impl_->StopTones(atNs); }

}  // namespace host::sdl
