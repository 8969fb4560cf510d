#pragma once
// The window host's input: SDL's events turned into what the game sees (keys
// into the keyboard buffer, presses without a character) and what the window
// does itself (closing ends the program, Alt+Enter toggles full screen,
// PrintScreen saves a screenshot, window changes ask for a new frame). None of
// the window's own keys reaches the game. SDL events only.

#include <SDL.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "host/sdl/run_clock.h"
#include "host/sdl/sdl_video.h"

namespace host::sdl {

// The text a key gives that typing text does not deliver (Enter, Escape, the
// cursor and function keys, the keypad's second set of cursor keys without
// Num Lock); empty for others.
std::string SpecialKeyText(const SDL_Keysym& key);

class Input {
public:
    Input(Video& video, const RunClock& clock) : video_(video), clock_(clock) {}

    // Handles every event waiting. May end the program (console::ProgramEnd).
    void Pump(console::Console& console);
    // When events were last handled.
    std::int64_t LastPumpNs() const { return lastPumpNs_; }
    // Waits up to `timeoutMs` for an event; true when one came (it and every
    // one after it are handled).
    bool WaitForEvent(console::Console& console, int timeoutMs);

private:
    void Handle(console::Console& console, const SDL_Event& event);
    void HandleKey(console::Console& console, const SDL_KeyboardEvent& event);

    Video& video_;
    const RunClock& clock_;
    std::int64_t lastPumpNs_ = -NsPerMs;
};

}  // namespace host::sdl
