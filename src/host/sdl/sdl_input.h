#pragma once
// The window host's input: SDL's events turned into what the game sees (keys
// into the keyboard buffer, presses without a character, the keys that bound
// host keys and gamepads type) and what the window does itself (closing ends
// the program, the keys bound to its actions: Alt+Enter toggles full screen,
// PrintScreen, F12 and Ctrl+F5 save a screenshot, and the volume keys; window
// changes ask for a new frame). None of the window's own keys reaches the
// game. SDL events only.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "host/common/program/settings.h"
#include "host/common/program/settings_write.h"
#include "host/sdl/run_clock.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_bindings.h"
#include "host/sdl/sdl_gamepad.h"
#include "host/sdl/sdl_video.h"

namespace host::sdl {

// The text a key gives that typing text does not deliver (Enter, Escape, the
// cursor and function keys, the keypad's second set of cursor keys without
// Num Lock); empty for others.
std::string SpecialKeyText(const SDL_Keysym& key);

// Where the keys typed in the window go instead of straight into the game's
// keyboard, while a run is recorded or replayed (scripted_run.h).
class KeyReceiver {
public:
    virtual ~KeyReceiver() = default;
    // A key typed: a key text, or empty for a press without a character.
    virtual void Key(std::string key) = 0;
    // The pointer over a cell (console::Point); a replay drops it too.
    virtual void Pointer(const console::PointerEvent& event) = 0;
    // PrintScreen: true when the receiver takes the screenshot itself.
    virtual bool TakeScreenshot() = 0;
};

class Input {
public:
    // `settings` are the ones the window started with, for the options panel;
    // what the window's own keys and the panel change is written back into the
    // settings file at `settingsPath` (empty: nowhere) through `files`.
    Input(Video& video, Audio& audio, RunClock& clock, Bindings bindings, common::Settings settings = {},
          std::string settingsPath = {}, console::GameFiles* files = nullptr)
        : video_(video),
          audio_(audio),
          clock_(clock),
          bindings_(std::move(bindings)),
          gamepads_(bindings_),
          settings_(std::move(settings)),
          settingsPath_(std::move(settingsPath)),
          files_(files) {}

    const Bindings& KeyBindings() const { return bindings_; }
    // Lets go of every gamepad (before SDL stops).
    void CloseGamepads() { gamepads_.CloseAll(); }

    // From now on the game's keys go to `receiver` (nullptr: to the console).
    void SendKeysTo(KeyReceiver* receiver) { receiver_ = receiver; }
    // Whether the main mouse button is the game's pointer (the editor's); off, the mouse does nothing.
    void TakePointer(bool on) { pointer_ = on; }

    // Handles every event waiting; true when there was one. May end the
    // program (console::ProgramEnd).
    bool Pump(console::Console& console);
    // Whether a joystick or gamepad is plugged in: it is read only when
    // events are pumped (Pump), so a wait for events must be short.
    bool JoysticksPresent() const;
    // When events were last handled.
    std::int64_t LastPumpNs() const { return lastPumpNs_; }
    // Waits up to `timeoutMs` for an event; true when one came (it and every
    // one after it are handled).
    bool WaitForEvent(console::Console& console, int timeoutMs);

private:
    void Handle(console::Console& console, const SDL_Event& event);
    void HandleKey(console::Console& console, const SDL_KeyboardEvent& event);
    void Do(console::Console& console, common::HostAction action);
    // One key for the game (empty: a press without a character).
    void Type(console::Console& console, std::string key);
    // Writes changed settings back; a failure is reported once, and false.
    bool Keep(const std::vector<common::SettingChange>& changes);
    // The options panel over the picture until it is closed, the clock standing still.
    void RunPanel(console::Console& console);
    // The main mouse button (or a touch, which SDL gives as one) over the picture.
    void Point(console::Console& console, console::PointerAction action, int xPt, int yPt);

    Video& video_;
    Audio& audio_;
    RunClock& clock_;
    Bindings bindings_;
    Gamepads gamepads_;
    // While the main button is down: the cell it was last over.
    std::optional<console::PointerEvent> pointerCell_;
    bool pointer_ = false;
    // A bound key's own text (the keypad's digits, a letter) is not typed as well.
    bool dropNextText_ = false;
    std::int64_t lastPumpNs_ = -NsPerMs;
    KeyReceiver* receiver_ = nullptr;
    common::Settings settings_;
    std::string settingsPath_;
    console::GameFiles* files_ = nullptr;
    bool keepFailed_ = false;
};

}  // namespace host::sdl
