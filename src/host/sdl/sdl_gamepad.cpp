/*
 * Turns SDL's game controller events into the game keys bound to them. Handle is the way in: it
 * keeps the open controllers in a map by SDL instance id, and button or axis events from an id
 * outside the map type nothing. Axis motion goes on to MoveStick, which compares the new position
 * with the side stored for that controller and axis, so a key comes from a change of side and not
 * from each event.
 */
#include "host/sdl/sdl_gamepad.h"

namespace host::sdl {

namespace {

// Past this much of its travel the stick counts as pushed; back within this
// much it is at rest again, so a stick held near the edge types no stream of keys.
constexpr int StickPushed = 16384;
constexpr int StickAtRest = 8192;

}  // namespace

// Emptying the map lets this run again, as the destructor does, without closing a controller
// twice.
void Gamepads::CloseAll() {
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
    open_.clear();
}

// Between the two limits `held` keeps its value. From rest, 9000 types nothing, 17000 types the
// `more` key, 12000 and 17000 again type nothing, and only after 5000 does 17000 type once more. A
// jump straight to the other side types at once, with no rest between.
std::string Gamepads::MoveStick(int& held, Sint16 value, StickDirection less, StickDirection more) {
    int now = held;
    if (value <= -StickPushed) {
        now = -1;
    } else if (value >= StickPushed) {
        now = 1;
    } else if (value > -StickAtRest && value < StickAtRest) {
        now = 0;
    }
    const bool pushed = now != held && now != 0;
    held = now;
    return pushed ? bindings_.ForStick(now < 0 ? less : more) : std::string();
}

bool Gamepads::Handle(const SDL_Event& event, std::string& typed) {
    typed.clear();
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Here `which` is the device's index; everywhere else its instance.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) return true;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (open_.count(id) != 0) {
                // SDL counts the opens of a device, so this close gives back only the second one.
                SDL_GameControllerClose(controller);  // opened twice: the first stays
                return true;
            }
            open_[id] = Pad{controller};
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Nothing is found when the controller could not be opened.
            const auto found = open_.find(event.cdevice.which);
            if (found != open_.end()) {
                SDL_GameControllerClose(found->second.controller);
                open_.erase(found);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (open_.count(event.cbutton.which) != 0)
                typed = bindings_.ForButton(static_cast<SDL_GameControllerButton>(event.cbutton.button));
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            const auto found = open_.find(event.caxis.which);
            if (found == open_.end()) return true;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                typed = MoveStick(found->second.stickX, event.caxis.value, StickDirection::Left,
                                  StickDirection::Right);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                typed = MoveStick(found->second.stickY, event.caxis.value, StickDirection::Up,
                                  StickDirection::Down);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

}  // namespace host::sdl
