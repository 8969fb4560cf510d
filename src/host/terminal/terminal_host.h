#pragma once
// The terminal host: the game in the terminal the program was started in,
// with real time. The screen is shown as coloured cells (terminal_screen.h),
// rewriting only what changed; the keys come from the terminal
// (terminal_keys.h). The tones sound on a speaker when it is given one (the
// window module's, on the audio device), else they go unheard with their
// timing kept; the terminal's bell may ring for each sound effect instead,
// and --wav records them. While the game only waits, the host sleeps in one
// wait on the keys and the signals. A terminal too small for the screen
// shows a message and the game waits, its clock stopped, until it is large
// enough; Ctrl+Z suspends it the same way. Ctrl+C ends the program as closing
// the window does; the terminal is given back on every way out
// (terminal_device.h).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/game_files.h"
#include "console/host.h"
#include "host/common/pacing/real_clock_loop.h"
#include "host/common/program/options_panel.h"
#include "host/common/program/settings.h"
#include "host/common/sound/speaker.h"
#include "host/common/sound/wav_writer.h"
#include "host/terminal/terminal_bindings.h"
#include "host/terminal/terminal_device.h"
#include "host/terminal/terminal_fit.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"

namespace host::terminal {

struct TerminalOptions {
    ColourDepth depth = ColourDepth::Sixteen;
    bool bell = false;    // ring the terminal's bell for each sound effect
    bool pointer = false;  // the terminal's mouse reported to the game (console::Point)
    std::string wavPath;  // record the speaker into this WAV file; empty: no recording
    // Opens the speaker the tones sound on, on the host's clock, before the
    // terminal is taken (what it says goes to the normal screen); empty, or
    // none opened: the tones go unheard.
    std::function<std::unique_ptr<common::Speaker>(const common::ToneClock& clock)> openSpeaker;
    // The settings file's settings: its key bindings (terminal_bindings.h) and
    // the options panel's key apply; what the panel changes is written back
    // into the file at `settingsPath` (empty: nowhere).
    common::Settings settings;
    std::string settingsPath;
};

// The game's clock: real time since it was made, less the time it stood
// still. Stopped and started by its host only; read from any thread.
class GameClock final : public common::ToneClock {
public:
    GameClock();
    std::int64_t NowNs() const override;
    // The clock stands still from Stop to the Start that matches it.
    void Stop();
    void Start();
    bool Stopped() const { return stops_ > 0; }

private:
    std::int64_t RealNs() const;

    std::int64_t startNs_ = 0;
    int stops_ = 0;
    std::int64_t stoppedAtNs_ = 0;
    // What the clock reads while it stands still; -1 while it runs.
    std::atomic<std::int64_t> frozenNs_{-1};
    std::atomic<std::int64_t> stoppedNs_{0};  // the time it stood still
};

// The least size of the terminal for the whole game (its widest screen, the
// text screen, on the least rows), as the message of a terminal too small says.
TerminalSize NeededSize();

class TerminalHost : public console::Host, private common::RealClockDevice {
public:
    // The game's files are `files`, which must outlive the host. Takes the
    // terminal; when it cannot, the reason goes to standard error and Ready()
    // is false.
    TerminalHost(TerminalOptions options, console::GameFiles& files);
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;
    ~TerminalHost() override;

    bool Ready() const { return ready_; }
    // Ends the recording and gives the terminal back (the destructor does the
    // same when this was not called). False when the recording failed.
    bool Finish();

    std::int64_t NowNs() override;
    std::int32_t StartHundredths() override { return startHundredths_; }
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override;
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override;
    void QueueTone(const console::ToneEvent& tone) override;
    void StopTones(std::int64_t atNs) override;
    // A waiting loop's passes that stay the same until a deadline let the terminal rest until it.
    void SkipIdlePasses(console::Console&, const console::IdlePasses& passes) override {
        loop_.SkipIdlePasses(passes);
    }
    console::GameFiles& Files() override { return files_; }

    // Bytes written to the terminal so far.
    std::uint64_t BytesWritten() const { return bytesWritten_; }

private:
    // The terminal's side of the real clock's loop (real_clock_loop.h).
    std::int64_t ClockNs() override { return NowNs(); }
    void PumpInput(console::Console& console) override { TakeInput(console); }
    bool PresentPending(const console::Console& console) const override {
        return !painted_ || console.ScreenVersion() != paintedVersion_;
    }
    std::int64_t NextPresentNs() const override { return nextPaintNs_; }
    void MaybePresent(console::Console& console, std::int64_t) override { MaybePaint(console, false); }
    void Tend(console::Console& console, std::int64_t nowNs) override;
    std::int64_t OwnDeadlineNs() const override {
        return escapeDeadlineNs_ >= 0 ? escapeDeadlineNs_ : common::NoDeadlineNs;
    }
    // Sleeps until `deadlineNs` (on the game's clock) or input or a signal;
    // true when one of those came.
    bool SleepUntil(console::Console& console, std::int64_t deadlineNs, common::SleepPrecision) override;

    // Reads the keys and signals that came, handing the keys to the game.
    void TakeInput(console::Console& console);
    void HandleSignals(console::Console& console);
    void Deliver(console::Console& console, const TerminalKey& key);
    // Shows the screen when it changed (and a frame is due, unless `now`).
    void MaybePaint(console::Console& console, bool now);
    // Waits, with the clock stopped, while the terminal is too small for the screen.
    void WaitForRoom(console::Console& console);
    void Send(const std::string& bytes);
    [[noreturn]] void End(int status);
    void Suspend();
    // The game's clock stands still from StopClock to the StartClock that
    // matches it; what sounds on the speaker ends where it stopped.
    // The keys of the bytes waiting, read into keys_ as they stand (a lone
    // Escape is the Escape key), while the game does not take them.
    void ReadKeysNow();
    // The options panel over the screen until it is closed, the clock stopped.
    void RunPanel(console::Console& console);
    void PaintPanel(const std::vector<std::string>& lines);
    // Shows `title` in the terminal's title bar (through out_), unless it shows it already.
    void ShowTitle(const std::string& title);
    void StopClock();
    void StartClock();

    TerminalOptions options_;
    console::GameFiles& files_;
    TerminalDevice device_;
    KeyDecoder decoder_;
    Painter painter_;
    TerminalBindings bindings_;
    std::vector<std::string> panelKeys_;  // the keys that open the options panel
    TermScreen screen_;
    TermScreen fitted_;       // the screen on a terminal of the least rows
    std::string caption_;     // the line the fitted screen leaves out, for the title bar
    std::string titleShown_;  // what the title bar shows; empty: untouched
    std::string out_;
    std::string input_;
    std::vector<TerminalKey> keys_;
    std::unique_ptr<common::WavRecorder> recorder_;
    GameClock clock_;
    std::unique_ptr<common::Speaker> speaker_;
    bool ready_ = false;
    bool finished_ = false;
    std::int32_t startHundredths_ = 0;
    std::int64_t escapeDeadlineNs_ = -1;
    std::int64_t nextPaintNs_ = 0;
    std::uint64_t paintedVersion_ = 0;
    bool painted_ = false;
    TerminalSize size_;
    std::int64_t soundEndNs_ = -1;
    std::uint64_t bytesWritten_ = 0;

    common::RealClockLoop loop_;
};

}  // namespace host::terminal
