#pragma once
// The window's gamepads, through SDL's game controller support: every
// controller is opened as it is plugged in and closed as it goes
// (SDL_CONTROLLERDEVICEADDED and REMOVED, also for those there at the start),
// and its buttons and left stick give the game keys bound to them, for the
// window's input to type. A stick direction gives its key once as the stick is
// pushed past the middle of its travel, and again only after it came back near
// the centre. SDL game controller events only.

#include <SDL.h>

#include <map>
#include <string>

#include "host/sdl/sdl_bindings.h"

namespace host::sdl {

class Gamepads {
public:
    explicit Gamepads(const Bindings& bindings) : bindings_(bindings) {}
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;
    ~Gamepads() { CloseAll(); }

    // Handles a game controller event; false for any other event. `typed` is
    // the game key a press typed, empty for none.
    bool Handle(const SDL_Event& event, std::string& typed);
    void CloseAll();
    int Count() const { return static_cast<int>(open_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int stickX = 0;  // -1, 0 or 1: where the stick was last pushed
        int stickY = 0;
    };
    // The key a stick moved to `value` types (empty for none).
    std::string MoveStick(int& held, Sint16 value, StickDirection less, StickDirection more);

    const Bindings& bindings_;
    std::map<SDL_JoystickID, Pad> open_;
};

}  // namespace host::sdl
