// The window host on SDL2: its video, audio and input parts, and the pacing
// that holds them together on the real clock.
//
// Time: NowNs is a steady clock from construction; the game's time of day is
// the local time at that moment plus NowNs. The game never waits on events, so
// all of the window's work happens in AfterCall and WaitUntil, paced by the
// real clock's loop (host/common/pacing/real_clock_loop.h): here are only its hooks.

#include "host/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "host/common/program/exit_status.h"
#include "host/common/program/report.h"
#include "host/common/script/script_recorder.h"
#include "host/common/system/local_time.h"
#include "host/sdl/scripted_run.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_video.h"
#include "host/sdl/x11_wakeup_errors.h"

namespace host::sdl {

namespace {

// Events are looked at no more often than this while the game is busy.
constexpr std::int64_t PumpIntervalNs = NsPerMs;
// No frame is shown this close to the end of a wait.
constexpr std::int64_t PresentMarginNs = 5 * NsPerMs;
// With a joystick or gamepad plugged in it is read when the host pumps, so a
// sleep is made of waits this long for events with a pump between them.
constexpr std::int64_t PadPollIntervalNs = 10 * NsPerMs;

// The ways to play without a display, for the line that says there is none.
constexpr const char* WithoutADisplay =
    "to play without one, start with --headless --script FILE, or in a terminal with --terminal";

// Where SDL reaches X or Wayland, DISPLAY and WAYLAND_DISPLAY name the
// display the window goes to; elsewhere (Windows) the system's own desktop
// is always there.
#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WAYLAND)
constexpr bool DisplayNamedByEnvironment = true;
#else
constexpr bool DisplayNamedByEnvironment = false;
#endif

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

VideoOptions VideoOptionsOf(const common::Settings& settings) {
    VideoOptions video;
    video.scale = settings.scale;
    video.fullscreen = settings.fullscreen;
    video.squarePixels = settings.pixels == common::PixelShape::Square;
    video.integerScaling = settings.integerScaling;
    video.renderer = settings.renderer;
    video.screenshotDir = settings.screenshotDir;
    video.screenshotUpscaled = settings.screenshotUpscaled;
    return video;
}

}  // namespace

SdlHost::SdlHost(const SdlOptions& options, console::GameFiles& files)
    : files_(files),
      startHundredths_(options.startHundredths.value_or(common::LocalHundredthsNow())),
      video_(std::make_unique<Video>(VideoOptionsOf(options.settings), clock_)),
      audio_(std::make_unique<Audio>(clock_)),
      loop_(*this, common::LoopTimings{PumpIntervalNs, PresentMarginNs, 0}) {
    if (!options.wavPath.empty()) common::ReportIfFailed(audio_->StartRecording(options.wavPath));
    audio_->SetVolume(options.settings.volume);
    if (!options.recordPath.empty()) {
        auto recorder = std::make_unique<common::ScriptRecorder>(options.recordPath, options.recordShownPath,
                                                                 startHundredths_, options.commandText);
        common::ReportIfFailed(recorder->Outcome());
        scripted_ = std::make_unique<ScriptedRun>(std::move(recorder));
    } else if (options.replay != nullptr) {
        scripted_ = std::make_unique<ScriptedRun>(*options.replay, options.replayName,
                                                  common::CapturePlace{common::CapturePlace::Rule::NewByName,
                                                                       options.captureDir, options.ownFiles});
    }
    ready_ = common::ReportIfFailed(Open());
    const common::Settings& settings = options.settings;
    input_ = std::make_unique<Input>(
        *video_, *audio_, clock_,
        Bindings(settings.keys, settings.actions, settings.gamepad, options.settingsName), settings,
        options.settingsPath, &files_);
    for (const std::string& warning : input_->KeyBindings().Warnings()) common::Report(warning);
    input_->SendKeysTo(scripted_.get());
    input_->TakePointer(options.pointer);
    if (ready_) {
        if (options.sound) audio_->OpenDevice();
        gamepadsPending_ = input_->KeyBindings().AnyPadBinding();
        SDL_StartTextInput();
    }
}

common::Result SdlHost::Open() {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
    // The host reads the gamepads itself when it pumps (Input::Pump): SDL's
    // own wait for events would otherwise wake every 3 s to look for one
    // plugged in, and every millisecond while one is.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    const std::string x11Display = DisplayNamedByEnvironment ? Environment("DISPLAY") : "";
    const std::string waylandDisplay = DisplayNamedByEnvironment ? Environment("WAYLAND_DISPLAY") : "";
    const bool noDisplay = DisplayNamedByEnvironment && x11Display.empty() && waylandDisplay.empty();
    const std::string noDisplayLine = std::string("cannot open the window: no display (DISPLAY and ") +
                                      "WAYLAND_DISPLAY are not set); " + WithoutADisplay;
    // Unless SDL_VIDEODRIVER names one, the window goes only to a display
    // that shows it, never to SDL's off-screen or dummy one, where it would
    // run unseen for ever.
    if (DisplayNamedByEnvironment && Environment("SDL_VIDEODRIVER").empty()) {
        if (noDisplay) return common::Result::Failed(noDisplayLine);
        std::string drivers = x11Display.empty() ? "" : "x11";
        if (!waylandDisplay.empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (!x11Display.empty()) wakeupErrors_ = std::make_unique<WakeupErrorsPass>();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (noDisplay) return common::Result::Failed(noDisplayLine);
        if (!DisplayNamedByEnvironment)
            return common::Result::Failed(std::string("cannot open the window: ") + SDL_GetError());
        const std::string display =
            x11Display.empty() ? "WAYLAND_DISPLAY " + waylandDisplay : "DISPLAY " + x11Display;
        return common::Result::Failed("cannot open the window: the display (" + display +
                                      ") could not be opened: " + SDL_GetError() + "; " + WithoutADisplay);
    }
    sdlStarted_ = true;
    return video_->Open();
}

SdlHost::~SdlHost() {
    if (scripted_) scripted_->Finish(!closed_);
    input_->CloseGamepads();
    audio_->Close();
    video_->Close();
    if (sdlStarted_) SDL_Quit();
    wakeupErrors_.reset();
}

bool SdlHost::HasAudio() const { return audio_->HasDevice(); }
int SdlHost::SpeakerVolume() const { return audio_->Paused() ? 0 : audio_->Volume(); }
std::string SdlHost::RendererName() const { return video_->RendererName(); }
void SdlHost::FinishRecording() { audio_->FinishRecording(); }

std::int64_t SdlHost::NowNs() { return scripted_ ? scripted_->NowNs() : clock_.NowNs(); }
std::int32_t SdlHost::StartHundredths() { return startHundredths_; }

void SdlHost::SkipIdlePasses(console::Console& console, const console::IdlePasses& passes) {
    // On the real clock the passes run: they are how the game waits. Where
    // they stay the same until a deadline, the rest after them lasts until it.
    if (ready_ && scripted_) return ScriptedSkipIdlePasses(console, passes);
    loop_.SkipIdlePasses(passes);
}

void SdlHost::QueueTone(const console::ToneEvent& tone) { audio_->QueueTone(tone); }
void SdlHost::StopTones(std::int64_t atNs) { audio_->StopTones(atNs); }

void SdlHost::PumpInput(console::Console& console) { input_->Pump(console); }
bool SdlHost::PresentPending(const console::Console& console) const {
    return video_->PresentPending(console);
}
std::int64_t SdlHost::NextPresentNs() const { return video_->NextPresentNs(); }
void SdlHost::MaybePresent(console::Console& console, std::int64_t nowNs) {
    video_->MaybePresent(console, nowNs);
}

void SdlHost::Tend(console::Console&, std::int64_t nowNs) {
    audio_->AdvanceRecording(nowNs);
    if (gamepadsPending_ && video_->HasPresented()) {
        // Gamepads come and go at any time, so they wait until the first frame
        // is shown (looking for them takes a few milliseconds); without SDL's
        // support for them there are none.
        gamepadsPending_ = false;
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool SdlHost::SleepUntil(console::Console& console, std::int64_t deadlineNs,
                         common::SleepPrecision precision) {
    const std::int64_t remaining = deadlineNs - clock_.NowNs();
    if (remaining <= 0) return false;
    if (input_->JoysticksPresent() && remaining > PadPollIntervalNs) {
        // A gamepad's press is read within a stretch; the window's events end
        // the wait at once.
        if (input_->WaitForEvent(console, static_cast<int>(PadPollIntervalNs / NsPerMs))) return true;
        return input_->Pump(console);
    }
    if (precision == common::SleepPrecision::Loose) {
        // One wait that ends with the first event or just past the deadline:
        // SDL counts whole milliseconds, so one more keeps it from ending a
        // little early and waiting again.
        const int timeoutMs = static_cast<int>((remaining + NsPerMs - 1) / NsPerMs + 1);
        return input_->WaitForEvent(console, timeoutMs);
    }
    // To the moment: the wait for events ends a little early, and a short
    // sleep makes up the rest.
    if (remaining >= 2 * NsPerMs) {
        return input_->WaitForEvent(console, static_cast<int>(remaining / NsPerMs - 1));
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(remaining));
    return false;
}

void SdlHost::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    if (!ready_) throw console::ProgramEnd{common::StatusCode(common::ExitStatus::RuntimeFailure)};
    if (scripted_) return ScriptedAfterCall(console);
    loop_.AfterCall(console, call, idle);
}

void SdlHost::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    if (!ready_) throw console::ProgramEnd{common::StatusCode(common::ExitStatus::RuntimeFailure)};
    if (scripted_) return ScriptedWaitUntil(console, ns, end);
    loop_.WaitUntil(console, ns, end);
}

}  // namespace host::sdl

// --- A recorded or replayed run ---
//
// The game's clock is the run's (ScriptedRun): 1 ms a call, waits jumping to
// their end, exactly as in a headless run. The real clock only paces it: the
// game's clock never runs ahead of the real one, and the window sleeps while
// it would. So the game sees the same clock readings, keys and waits as a
// headless run of the script, and the player sees it at the speed of play.
// Chosen (quirks: the recorded clock): the game's clock may fall behind the
// real one while the window is slow, never ahead of it.

namespace host::sdl {

void SdlHost::ScriptedAfterCall(console::Console& console) {
    ScriptedRun& run = *scripted_;
    run.MoveTo(run.NowNs() + console::VirtualNsPerCall);
    try {
        while (clock_.NowNs() < run.NowNs())
            SleepUntil(console, run.NowNs(), common::SleepPrecision::ToTheMoment);
        const std::int64_t now = clock_.NowNs();
        if (now - input_->LastPumpNs() >= PumpIntervalNs) input_->Pump(console);
        run.CarryOutDue(console, *video_);
        video_->MaybePresent(console, now);
        audio_->AdvanceRecording(run.NowNs());
    } catch (const console::ProgramEnd&) {
        closed_ = true;
        throw;
    }
}

void SdlHost::ScriptedWaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    ScriptedRun& run = *scripted_;
    const std::uint64_t presses = console.PressCount();
    try {
        // What is already due comes first, as in a headless run.
        run.CarryOutDue(console, *video_);
        while (run.NowNs() < ns) {
            if (end == console::WaitEnd::AtTimeOrPress && console.PressCount() != presses) break;
            // The wait goes on to its end, or to the next command of a replay.
            const std::int64_t next = std::min(ns, std::max(run.NowNs(), run.NextDueNs()));
            for (;;) {
                input_->Pump(console);
                const std::int64_t now = clock_.NowNs();
                // A key typed while a recording waits reaches the game at once.
                if (run.HasWaiting() || now >= next) break;
                const bool endNear = next - now < PresentMarginNs;
                if (!endNear) video_->MaybePresent(console, now);
                audio_->AdvanceRecording(run.NowNs());
                std::int64_t deadline = next;
                if (!endNear && video_->PresentPending(console))
                    deadline = std::min(deadline, video_->NextPresentNs());
                SleepUntil(console, deadline, common::SleepPrecision::ToTheMoment);
            }
            run.MoveTo(run.HasWaiting() ? std::min(next, clock_.NowNs()) : next);
            run.CarryOutDue(console, *video_);
        }
    } catch (const console::ProgramEnd&) {
        closed_ = true;
        throw;
    }
    video_->MaybePresent(console, clock_.NowNs());
}

void SdlHost::ScriptedSkipIdlePasses(console::Console& console, const console::IdlePasses& passes) {
    ScriptedRun& run = *scripted_;
    const std::int64_t startNs = run.NowNs();
    // The same bounds as in a headless run: the passes moved over all end
    // before a replay's next command is due, and every clock reading among
    // them gives the value the passes need.
    const std::int64_t most = console::IdlePassesToSkip(passes, startNs, run.NextDueNs());
    if (most <= 0) return;
    const std::int64_t passNs = console::IdlePassesNs(passes, 1);
    try {
        // Sleep until the real clock reaches the end of those passes, a key
        // comes or a frame is due; then move over the passes the real clock
        // has gone past.
        std::int64_t deadline =
            std::min(startNs + most * passNs, clock_.NowNs() + common::RestPacer::LongestRestNs);
        if (video_->PresentPending(console)) deadline = std::min(deadline, video_->NextPresentNs());
        if (!run.HasWaiting()) SleepUntil(console, deadline, common::SleepPrecision::Loose);
        video_->MaybePresent(console, clock_.NowNs());
    } catch (const console::ProgramEnd&) {
        closed_ = true;
        throw;
    }
    const std::int64_t count = std::min(most, std::max<std::int64_t>(0, (clock_.NowNs() - startNs) / passNs));
    run.MoveTo(startNs + count * passNs);
}

}  // namespace host::sdl
