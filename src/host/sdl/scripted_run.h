#pragma once
// A window run on the clock of a headless run, recorded as a key script or
// replayed from one. The game's clock is virtual as in a headless run: every
// clock reading and keyboard poll moves it on 1 ms, a wait jumps it to the
// moment waited for, and idle passes of a waiting loop may be moved over
// (host.h); the window host only paces it so that it never runs ahead of the
// real clock. Keys reach the game only at the moments a headless run of the
// script carries its commands out: in a recording, a key typed (or a
// screenshot asked for) waits here until the next clock reading, poll or wait
// of the game and is written into the script at that moment; in a replay the
// script's commands are carried out at their own moments and the keys typed
// in the window are dropped. So a recording replays exactly, by construction.
// Knows the console, the key script and the window's video; no SDL calls.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "host/common/script/script.h"
#include "host/common/script/script_play.h"
#include "host/common/script/script_recorder.h"
#include "host/sdl/sdl_input.h"

namespace host::sdl {

class Video;

class ScriptedRun : public KeyReceiver {
public:
    // A recording into `recorder`.
    explicit ScriptedRun(std::unique_ptr<common::ScriptRecorder> recorder);
    // A replay of `commands`; `scriptName` names the script in messages, and
    // its captures go where `place` allows.
    ScriptedRun(common::ScriptCommands commands, std::string scriptName, common::CapturePlace place);

    bool Recording() const { return recorder_ != nullptr; }

    // The game's clock, in nanoseconds since the run started.
    std::int64_t NowNs() const { return nowNs_; }
    void MoveTo(std::int64_t ns) {
        if (ns > nowNs_) nowNs_ = ns;
    }
    // Recording: keys or screenshots wait for the game.
    bool HasWaiting() const { return !waiting_.empty(); }
    // Replay: when the next command is due (the largest value when none is).
    std::int64_t NextDueNs() const;

    // What is due at the game's clock reaches the game now: in a recording
    // the keys and screenshots waiting, in a replay the script's commands. A
    // replay's `quit` and its end end the program (console::ProgramEnd).
    void CarryOutDue(console::Console& console, Video& video);

    // The run is over at the game's clock: closed, or ended by the game itself.
    void Finish(bool endedByItself);

    void Key(std::string key) override;
    void Pointer(const console::PointerEvent& event) override;
    bool TakeScreenshot() override;

private:
    struct Waiting {
        bool shot = false;
        std::string key;  // unless a shot or the pointer: the key text (empty: a press without a character)
        std::optional<console::PointerEvent> pointer;
    };
    void CarryOut(console::Console& console, const common::ScriptCommand& command);

    std::int64_t nowNs_ = 0;
    std::unique_ptr<common::ScriptRecorder> recorder_;
    bool recorderReported_ = false;
    std::deque<Waiting> waiting_;
    common::ScriptCommands commands_;
    std::size_t nextCommand_ = 0;
    std::string scriptName_;
    common::CapturePlace place_;
};

}  // namespace host::sdl
