#pragma once
// The window's bindings resolved to SDL's keys and game controller buttons:
// a host key bound to one of the window's own actions, a host key or a
// gamepad control that types one of the game's keys. The names come from the
// settings (settings.h); a name SDL does not know is reported with its line of
// the settings file and left out. SDL keyboard and game controller names only.

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/program/settings.h"

namespace host::sdl {

// What a press of a host key or a gamepad control means.
struct BoundPress {
    std::optional<common::HostAction> action;  // set: the window's own action
    std::string gameKey;                       // otherwise: the game key typed
};

// The left stick's four directions, as the settings name them.
enum class StickDirection { Up, Down, Left, Right };

class Bindings {
public:
    Bindings() = default;
    // `settingsName` is the settings file named in warnings.
    Bindings(const std::vector<common::KeyBinding>& keys, const std::vector<common::ActionBinding>& actions,
             const std::vector<common::PadBinding>& gamepad, const std::string& settingsName);

    // The window's actions first, then the bound keys; nothing for a key
    // without a binding. A binding's Ctrl, Alt and Shift must be held, and
    // Ctrl or Alt not named in it must not be.
    std::optional<BoundPress> ForKey(const SDL_Keysym& key) const;
    // The game key a gamepad control types; empty for none.
    std::string ForButton(SDL_GameControllerButton button) const;
    std::string ForStick(StickDirection direction) const;

    bool AnyPadBinding() const { return !buttons_.empty() || !stick_.empty(); }
    // One line for each name that could not be resolved.
    const std::vector<std::string>& Warnings() const { return warnings_; }

private:
    struct HostKey {
        SDL_Keycode sym = SDLK_UNKNOWN;
        bool ctrl = false;
        bool alt = false;
        bool shift = false;
    };
    std::optional<HostKey> Resolve(const std::string& name, int line, const std::string& settingsName);
    static bool Matches(const HostKey& bound, const SDL_Keysym& key);

    struct KeyEntry {
        HostKey key;
        BoundPress press;
    };
    std::vector<KeyEntry> keys_;  // the actions first
    std::vector<std::pair<SDL_GameControllerButton, std::string>> buttons_;
    std::vector<std::pair<StickDirection, std::string>> stick_;
    std::vector<std::string> warnings_;
};

}  // namespace host::sdl
