#pragma once
// The window host: the game in a real window with real time, the keyboard and
// the speaker on the default audio device. The picture is shown through the
// current palette, sharp at every size; frames are presented only when the
// screen or the window changed, in step with the display. While the game only
// waits, the host sleeps. Closing the window ends the program at once with
// status 0 (console::ProgramEnd). SDL is used in host/sdl and nowhere else,
// and this header keeps it out of sight: the video, the audio and the input
// are parts of their own (sdl_video.h, sdl_audio.h, sdl_input.h), and the host
// paces them on the real clock.

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/game_files.h"
#include "console/host.h"
#include "host/common/pacing/real_clock_loop.h"
#include "host/common/program/result.h"
#include "host/common/program/settings.h"
#include "host/common/script/script.h"
#include "host/common/system/own_files.h"
#include "host/sdl/run_clock.h"

namespace host::sdl {

class Audio;
class Input;
class ScriptedRun;
class Video;
class WakeupErrorsPass;

struct SdlOptions {
    // The settings in force (program/settings.h): the window's size and
    // shape, the speaker's volume (the recording is always at full level), the
    // screenshots, the keys and gamepad controls bound to game keys and the
    // window's own keys; the options panel starts from them. How the window
    // draws (`settings.renderer`):
    // - Auto: SDL's software renderer where the only OpenGL is a software one (a
    //   virtual X server, a machine without a graphics device), where it starts
    //   in half the time and a fifth of the memory; the accelerated one elsewhere.
    // - Software: SDL's software renderer, drawing straight into the window.
    // - Accelerated: the graphics device's renderer (OpenGL and the like), and
    //   the software one only when none can be made.
    // The picture is the same with each. `settings.screenshotDir` is used as
    // it stands, already resolved: the program turns the settings' "~/" and a
    // directory relative to where it was started into the place meant before
    // it opens the window (empty: the current directory).
    common::Settings settings;
    std::string settingsName;  // where the bindings were read, for warnings about them
    std::string settingsPath;  // where what the window's keys change is kept; empty: nowhere
    std::string wavPath;       // record the speaker into this WAV file; empty: no recording
    // A recorded or a replayed run (scripted_run.h): the game on the clock of
    // a headless run, paced by the real one.
    std::string recordPath;       // write the game as a key script here; empty: no recording
    std::string recordShownPath;  // the script as the player named it, for its replay lines
    std::string commandText;      // the game switches, for the replay lines
    const common::ScriptCommands* replay = nullptr;  // play these back (copied); nullptr: no replay
    std::string replayName;                          // the replayed script, for messages
    // The replay's captures are made new here, by their file names alone
    // (empty: the current directory), never over `ownFiles`.
    std::string captureDir;
    const common::OwnFiles* ownFiles = nullptr;
    // The time of day the run starts at; unset: the local time now.
    std::optional<std::int32_t> startHundredths;
    // False (the game's /NOSOUND): no audio device is opened at all; the
    // recording still runs.
    bool sound = true;
    // The mouse reaches the game as its pointer (console::Point): for the
    // level editor only, so that a click never counts as a press in the game.
    bool pointer = false;
};

class SdlHost : public console::Host, private common::RealClockDevice {
public:
    // Opens the window and the audio device. When no window can be opened the
    // reason goes to standard error, Ready() is false, and the first call from
    // the console ends the program with status 1. A missing audio device only
    // means silence.
    // The game's files are `files`, which must outlive the host.
    SdlHost(const SdlOptions& options, console::GameFiles& files);
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;
    // Finishes the WAV recording, closes the audio device and the window.
    ~SdlHost() override;

    bool Ready() const { return ready_; }
    // The renderer the window draws with: SDL's name for it ("software",
    // "opengl", ...); empty without a window.
    std::string RendererName() const;
    // True when tones reach a real audio device (false: silence, timing kept).
    bool HasAudio() const;
    // The speaker's volume now, 0-100: the settings' volume as the volume
    // keys changed it, 0 while the sound is paused.
    int SpeakerVolume() const;

    // Ends the WAV recording at the present moment (the destructor does the same
    // when this was not called).
    void FinishRecording();

    std::int64_t NowNs() override;
    std::int32_t StartHundredths() override;
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override;
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override;
    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    // Notes how long the passes of a waiting loop stay the same: the rest
    // after them lasts until then rather than to the next clock tick.
    void SkipIdlePasses(console::Console& console, const console::IdlePasses& passes) override;
    console::GameFiles& Files() override { return files_; }

private:
    common::Result Open();
    // The window's side of the real clock's loop (real_clock_loop.h).
    std::int64_t ClockNs() override { return clock_.NowNs(); }
    void PumpInput(console::Console& console) override;
    bool PresentPending(const console::Console& console) const override;
    std::int64_t NextPresentNs() const override;
    void MaybePresent(console::Console& console, std::int64_t nowNs) override;
    void Tend(console::Console& console, std::int64_t nowNs) override;
    // Sleeps until `deadlineNs` or the next event, whichever comes first;
    // true when an event came (and was handled).
    bool SleepUntil(console::Console& console, std::int64_t deadlineNs,
                    common::SleepPrecision precision) override;
    // The calls of a recorded or replayed run, on the clock of a headless run.
    void ScriptedAfterCall(console::Console& console);
    void ScriptedWaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end);
    void ScriptedSkipIdlePasses(console::Console& console, const console::IdlePasses& passes);

    console::GameFiles& files_;
    RunClock clock_;
    const std::int32_t startHundredths_;
    bool ready_ = false;
    bool sdlStarted_ = false;
    bool gamepadsPending_ = false;  // SDL's game controllers are started after the first frame
    std::unique_ptr<Video> video_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<ScriptedRun> scripted_;  // a recorded or replayed run; empty: a game on the real clock
    std::unique_ptr<WakeupErrorsPass>
        wakeupErrors_;     // on an X server, from before SDL starts until after it ends
    bool closed_ = false;  // the program was ended from the window, not by the game

    common::RealClockLoop loop_;
};

}  // namespace host::sdl
