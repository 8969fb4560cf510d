// The terminal host on the real clock. Like the window, it does all its work
// in the calls of the seam, paced by the real clock's loop
// (host/common/pacing/real_clock_loop.h): it reads the keys and the signals, shows
// the screen at most once a frame, and rests in one wait on the terminal and
// the signal pipe while the game has nothing to do.

#include "host/terminal/terminal_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>

#include "console/console.h"
#include "console/keys.h"
#include "host/common/program/exit_status.h"
#include "host/common/program/report.h"
#include "host/common/system/local_time.h"

namespace host::terminal {

namespace {

constexpr std::int64_t NsPerMs = 1'000'000;
// The keys and signals are looked at no more often than this while the game is busy.
constexpr std::int64_t InputIntervalNs = NsPerMs;
// The screen is shown no more often than this.
constexpr std::int64_t FrameNs = 16 * NsPerMs;
// A tone that starts this long after the last one ended begins a new sound
// effect, and rings the bell.
constexpr std::int64_t BellGapNs = 60 * NsPerMs;

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ColumnsOf(const console::Console& console) {
    return console.Mode() == console::ScreenMode::PictureMode ? console::PictureColumns
                                                              : console::TextColumns;
}

// A screen of `columns` columns fits (with one row left out on the least rows).
bool RoomFor(const TerminalSize& size, int columns) {
    return size.columns >= columns && size.rows >= LeastRows;
}

// The title bar's text: the characters of the caption, never a control byte.
std::string TitleText(const std::string& caption) {
    std::string text;
    for (const char c : caption) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) text += c;
    }
    return text;
}

}  // namespace

TerminalSize NeededSize() { return TerminalSize{console::TextColumns, LeastRows}; }

GameClock::GameClock() : startNs_(SteadyNs()) {}

std::int64_t GameClock::RealNs() const { return SteadyNs() - startNs_; }

std::int64_t GameClock::NowNs() const {
    const std::int64_t frozen = frozenNs_.load(std::memory_order_acquire);
    if (frozen >= 0) return frozen;
    return RealNs() - stoppedNs_.load(std::memory_order_acquire);
}

void GameClock::Stop() {
    if (stops_++ > 0) return;
    stoppedAtNs_ = RealNs();
    frozenNs_.store(stoppedAtNs_ - stoppedNs_.load(std::memory_order_relaxed), std::memory_order_release);
}

void GameClock::Start() {
    if (--stops_ > 0) return;
    // The time it stood still counts before the clock reads the real time again.
    stoppedNs_.store(stoppedNs_.load(std::memory_order_relaxed) + RealNs() - stoppedAtNs_,
                     std::memory_order_release);
    frozenNs_.store(-1, std::memory_order_release);
}

TerminalHost::TerminalHost(TerminalOptions options, console::GameFiles& files)
    : options_(std::move(options)),
      files_(files),
      painter_(options_.depth),
      bindings_(options_.settings.keys),
      loop_(*this, common::LoopTimings{InputIntervalNs, 0, 0}) {
    for (const common::ActionBinding& action : options_.settings.actions) {
        if (action.action != common::HostAction::Options) continue;
        if (std::string key = TerminalKeyNamed(action.hostKey); !key.empty())
            panelKeys_.push_back(std::move(key));
    }
    startHundredths_ = common::LocalHundredthsNow();
    // The game's time begins once the speaker is open.
    clock_.Stop();
    if (options_.openSpeaker) speaker_ = options_.openSpeaker(clock_);
    clock_.Start();
    if (!options_.wavPath.empty()) {
        recorder_ = std::make_unique<common::WavRecorder>(options_.wavPath);
        common::ReportIfFailed(recorder_->Outcome());
    }
    device_.ReportPointer(options_.pointer);
    ready_ = common::ReportIfFailed(device_.Take());
    size_ = device_.Size();
}

TerminalHost::~TerminalHost() { Finish(); }

bool TerminalHost::Finish() {
    if (!finished_) {
        finished_ = true;
        if (recorder_) {
            recorder_->Finish(NowNs());
            common::ReportIfFailed(recorder_->Outcome());
        }
        speaker_.reset();
        // The title the terminal had before the game's caption.
        if (!titleShown_.empty()) device_.Write("\x1b[23;2t");
        device_.GiveBack();
    }
    return !recorder_ || recorder_->Outcome().Ok();
}

std::int64_t TerminalHost::NowNs() { return clock_.NowNs(); }

void TerminalHost::StopClock() {
    const bool running = !clock_.Stopped();
    clock_.Stop();
    // A tune does not play on while the game is suspended or waits for room.
    if (running && speaker_) speaker_->StopTones(clock_.NowNs());
}

void TerminalHost::StartClock() { clock_.Start(); }

void TerminalHost::End(int status) { throw console::ProgramEnd{status}; }

void TerminalHost::Send(const std::string& bytes) {
    if (bytes.empty()) return;
    if (!device_.Write(bytes)) End(128 + SIGHUP);  // the terminal is gone
    bytesWritten_ += bytes.size();
}

void TerminalHost::ReadKeysNow() {
    input_.clear();
    if (!device_.ReadInput(input_)) End(128 + SIGHUP);
    keys_.clear();
    decoder_.Feed(input_, keys_);
    decoder_.Flush(keys_);
}

void TerminalHost::PaintPanel(const std::vector<std::string>& lines) {
    const int count = static_cast<int>(lines.size());
    const int top = std::max(0, (size_.rows - count) / 2);
    const int left = std::max(0, (size_.columns - common::PanelColumns) / 2);
    // Bright white on blue; reversed where the terminal shows no colours.
    const char* colours = options_.depth == ColourDepth::None ? "\x1b[0;7m" : "\x1b[0;97;44m";
    for (int i = 0; i < count && top + i < size_.rows; ++i) {
        out_ += "\x1b[" + std::to_string(top + i + 1) + ';' + std::to_string(left + 1) + 'H' + colours;
        out_.append(
            lines[static_cast<std::size_t>(i)], 0,
            static_cast<std::size_t>(std::max(0, std::min(common::PanelColumns, size_.columns - left))));
    }
    out_ += "\x1b[0m";
}

void TerminalHost::RunPanel(console::Console& console) {
    StopClock();
    common::OptionsPanel panel(options_.settings);
    bool open = true;
    bool repaint = true;
    while (open) {
        if (repaint) {
            MaybePaint(console, true);
            out_.clear();
            PaintPanel(panel.Lines());
            Send(out_);
            // What the terminal shows under the panel is no longer the painter's.
            painter_.Forget();
            painted_ = false;
            repaint = false;
        }
        const TerminalDevice::Wake wake = device_.Wait(-1);
        if (wake.signal) {
            HandleSignals(console);
            repaint = true;
        }
        if (!wake.input) continue;
        ReadKeysNow();
        for (const TerminalKey& key : keys_) {
            if (key.kind == TerminalKey::Kind::End) End(0);
            if (key.kind == TerminalKey::Kind::Suspend) Suspend();
            if (key.kind != TerminalKey::Kind::Key) continue;
            const std::string& text = key.text;
            const bool closes = text == console::EscapeKey ||
                                std::find(panelKeys_.begin(), panelKeys_.end(), text) != panelKeys_.end();
            if (closes) {
                open = false;
                break;
            }
            std::optional<common::PanelKey> press;
            if (text == console::UpKey || text == "w" || text == "W") press = common::PanelKey::Up;
            if (text == console::DownKey || text == "s" || text == "S") press = common::PanelKey::Down;
            if (text == console::LeftKey || text == "a" || text == "A") press = common::PanelKey::Less;
            if (text == console::RightKey || text == "d" || text == "D" || text == console::EnterKey ||
                text == console::SpaceKey)
                press = common::PanelKey::More;
            if (!press) continue;
            const std::vector<common::SettingChange> changes = panel.Press(*press);
            repaint = true;
            if (changes.empty()) continue;
            options_.settings = panel.Values();
            if (speaker_) speaker_->SetVolume(options_.settings.volume);
            bindings_ = TerminalBindings(options_.settings.keys);
            if (!options_.settingsPath.empty()) {
                const common::Result written = common::WriteSettingChanges(files_, options_.settingsPath, changes);
                panel.SetNote(written.Ok() ? "" : written.Message());
            }
        }
        repaint = repaint || !open;
    }
    StartClock();
}

void TerminalHost::ShowTitle(const std::string& title) {
    if (title.empty() || title == titleShown_) return;
    // The terminal keeps its own title to put back at the end (xterm's title stack).
    if (titleShown_.empty()) out_ += "\x1b[22;2t";
    out_ += "\x1b]2;" + title + "\x07";
    titleShown_ = title;
}

void TerminalHost::Suspend() {
    StopClock();
    device_.Suspend();
    StartClock();
    size_ = device_.Size();
    painter_.Forget();
    painted_ = false;
}

void TerminalHost::HandleSignals(console::Console&) {
    for (const int signal : device_.TakeSignals()) {
        switch (signal) {
            case SIGWINCH:
                size_ = device_.Size();
                painter_.Forget();
                painted_ = false;
                break;
            case SIGCONT:
                // Continued after a stop that did not come through Suspend.
                if (!device_.Taken()) common::ReportIfFailed(device_.Take());
                size_ = device_.Size();
                painter_.Forget();
                painted_ = false;
                break;
            case SIGTSTP:
                Suspend();
                break;
            case SIGINT:
                End(0);
            default:
                // SIGTERM, SIGHUP, SIGQUIT and every other signal that ends a
                // program: it ends, as by the signal.
                End(128 + signal);
        }
    }
}

void TerminalHost::Deliver(console::Console& console, const TerminalKey& key) {
    switch (key.kind) {
        case TerminalKey::Kind::Key:
            if (std::find(panelKeys_.begin(), panelKeys_.end(), key.text) != panelKeys_.end()) {
                RunPanel(console);
                break;
            }
            console.TypeKey(bindings_.Typed(key.text));
            break;
        case TerminalKey::Kind::Press:
            console.NotePress();
            break;
        case TerminalKey::Kind::End:
            End(0);
        case TerminalKey::Kind::Suspend:
            Suspend();
            break;
        case TerminalKey::Kind::Pointer: {
            // The terminal's cell, on the screen as it is painted (centred, a
            // console cell for every terminal cell, or two of the text screen's).
            if (screen_.columns <= 0 || screen_.rows <= 0) break;
            const int top = std::max(0, (size_.rows - screen_.rows) / 2);
            const int left = std::max(0, (size_.columns - screen_.columns) / 2);
            console::PointerEvent event = key.pointer;
            event.row = key.pointer.row - top;
            event.column = (key.pointer.column - left - 1) * console::PictureColumns / screen_.columns + 1;
            console.Point(event);
            break;
        }
    }
}

void TerminalHost::TakeInput(console::Console& console) {
    const TerminalDevice::Wake wake = device_.Wait(0);
    if (wake.signal) HandleSignals(console);
    keys_.clear();
    if (wake.input) {
        input_.clear();
        if (!device_.ReadInput(input_)) End(128 + SIGHUP);
        decoder_.Feed(input_, keys_);
    }
    if (decoder_.Pending()) {
        const std::int64_t now = NowNs();
        if (escapeDeadlineNs_ < 0 || wake.input) escapeDeadlineNs_ = now + EscapeWaitNs;
        if (now >= escapeDeadlineNs_) decoder_.Flush(keys_);
    }
    if (!decoder_.Pending()) escapeDeadlineNs_ = -1;
    for (const TerminalKey& key : keys_) Deliver(console, key);
}

void TerminalHost::WaitForRoom(console::Console& console) {
    StopClock();
    TerminalSize shown{-1, -1};
    while (!RoomFor(size_, ColumnsOf(console))) {
        if (shown.columns != size_.columns || shown.rows != size_.rows) {
            const TerminalSize needed = NeededSize();
            out_.clear();
            // Short lines, to fit into small terminals.
            painter_.PaintMessage({"Vormlin needs " + std::to_string(needed.columns) + " x " +
                                       std::to_string(needed.rows) + ";",
                                   "this terminal is " + std::to_string(size_.columns) + " x " +
                                       std::to_string(size_.rows) + ":",
                                   "make it larger to go on."},
                                  size_.columns, size_.rows, out_);
            Send(out_);
            shown = size_;
        }
        const TerminalDevice::Wake wake = device_.Wait(-1);
        if (wake.signal) {
            HandleSignals(console);
            shown = TerminalSize{-1, -1};
        }
        if (wake.input) {
            // Keys typed meanwhile are not the game's, but Ctrl+C and Ctrl+Z still work.
            ReadKeysNow();
            for (const TerminalKey& key : keys_) {
                if (key.kind == TerminalKey::Kind::End) End(0);
                if (key.kind == TerminalKey::Kind::Suspend) {
                    Suspend();
                    shown = TerminalSize{-1, -1};
                }
            }
        }
    }
    StartClock();
    painter_.Forget();
    painted_ = false;
}

void TerminalHost::MaybePaint(console::Console& console, bool now) {
    if (painted_ && console.ScreenVersion() == paintedVersion_) return;
    if (!now && painted_ && NowNs() < nextPaintNs_) return;
    if (!RoomFor(size_, ColumnsOf(console))) WaitForRoom(console);
    ScreenOf(console, screen_);
    out_.clear();
    const TermScreen* shown = &screen_;
    if (size_.rows < screen_.rows) {
        FitToLeastRows(screen_, fitted_, caption_);
        shown = &fitted_;
        ShowTitle(TitleText(caption_));
    }
    const int top = std::max(0, (size_.rows - shown->rows) / 2);
    const int left = std::max(0, (size_.columns - shown->columns) / 2);
    painter_.Paint(*shown, top, left, size_.columns, out_);
    Send(out_);
    painted_ = true;
    paintedVersion_ = console.ScreenVersion();
    nextPaintNs_ = NowNs() + FrameNs;
}

bool TerminalHost::SleepUntil(console::Console& console, std::int64_t deadlineNs, common::SleepPrecision) {
    const std::int64_t remaining = deadlineNs - NowNs();
    if (remaining <= 0) return false;
    const TerminalDevice::Wake wake = device_.Wait(remaining);
    if (!wake.input && !wake.signal && !decoder_.Pending()) return false;
    TakeInput(console);
    return true;
}

void TerminalHost::Tend(console::Console&, std::int64_t) {
    if (recorder_) recorder_->AdvanceTo(NowNs());
}

void TerminalHost::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    if (!ready_) End(common::StatusCode(common::ExitStatus::RuntimeFailure));
    loop_.AfterCall(console, call, idle);
}

void TerminalHost::WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) {
    if (!ready_) End(common::StatusCode(common::ExitStatus::RuntimeFailure));
    loop_.WaitUntil(console, ns, end);
}

void TerminalHost::QueueTone(const console::ToneEvent& tone) {
    if (recorder_) {
        recorder_->AdvanceTo(NowNs());
        recorder_->Add(tone);
    }
    if (speaker_) speaker_->QueueTone(tone);
    if (tone.frequencyHz <= 0) return;
    if (options_.bell && (soundEndNs_ < 0 || tone.startNs >= soundEndNs_ + BellGapNs)) Send("\a");
    soundEndNs_ = std::max(soundEndNs_, tone.startNs + tone.lengthNs);
}

void TerminalHost::StopTones(std::int64_t atNs) {
    if (recorder_) {
        recorder_->AdvanceTo(std::min(NowNs(), atNs));
        recorder_->StopAt(atNs);
    }
    if (speaker_) speaker_->StopTones(atNs);
    soundEndNs_ = std::min(soundEndNs_, atNs);
}

}  // namespace host::terminal
