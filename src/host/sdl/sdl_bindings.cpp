/*
 * Turns the key and control names of the settings into SDL codes once, in the constructor, so that
 * a press later costs only a walk through a short list. Resolve splits a key name into modifiers
 * and a key, and Matches compares the result with a pressed key. Names that fail add a warning and
 * no entry. The lookups return the first entry that fits, so the order in which the constructor
 * fills the lists decides between duplicates.
 */
#include "host/sdl/sdl_bindings.h"

#include <cstring>
#include <string_view>

namespace host::sdl {

namespace {

// Takes `prefix` (any case) off the front of `name`; true when it was there.
bool TakePrefix(std::string_view& name, std::string_view prefix) {
    // Something must be left after the prefix: "ctrl+" alone is refused here and goes to the key
    // lookup whole.
    if (name.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the name is lowered, so callers must pass the prefix in lower case.
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != prefix[i]) return false;
    }
    name.remove_prefix(prefix.size());
    return true;
}

std::string Where(const std::string& settingsName, int line) {
    // Without a line above zero and a file name there is no place to point to, so a general
    // heading stands in.
    if (line <= 0 || settingsName.empty()) return "the window's settings: ";
    return settingsName + ":" + std::to_string(line) + ": ";
}

constexpr std::pair<std::string_view, StickDirection> StickControls[] = {
    {"stick-up", StickDirection::Up},
    {"stick-down", StickDirection::Down},
    {"stick-left", StickDirection::Left},
    {"stick-right", StickDirection::Right},
};

}  // namespace

Bindings::Bindings(const std::vector<common::KeyBinding>& keys,
                   const std::vector<common::ActionBinding>& actions,
                   const std::vector<common::PadBinding>& gamepad, const std::string& settingsName) {
    // Added before the game keys, so an action wins when both are bound to the same key.
    for (const common::ActionBinding& binding : actions) {
        if (const auto key = Resolve(binding.hostKey, binding.line, settingsName))
            keys_.push_back(KeyEntry{*key, BoundPress{binding.action, {}}});
    }
    for (const common::KeyBinding& binding : keys) {
        if (const auto key = Resolve(binding.hostKey, binding.line, settingsName))
            keys_.push_back(KeyEntry{*key, BoundPress{std::nullopt, binding.gameKey}});
    }
    for (const common::PadBinding& binding : gamepad) {
        bool stick = false;
        for (const auto& [name, direction] : StickControls) {
            if (binding.control == name) {
                stick_.emplace_back(direction, binding.gameKey);
                stick = true;
            }
        }
        // Stick names are settled here, before SDL is asked for a button of that name.
        if (stick) continue;
        const SDL_GameControllerButton button =
            SDL_GameControllerGetButtonFromString(binding.control.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            warnings_.push_back(Where(settingsName, binding.line) + "unknown gamepad control '" +
                                binding.control + "'; ignored");
            continue;
        }
        buttons_.emplace_back(button, binding.gameKey);
    }
}

std::optional<Bindings::HostKey> Bindings::Resolve(const std::string& name, int line,
                                                   const std::string& settingsName) {
    HostKey key;
    std::string_view rest = name;
    // Modifiers may come in any order and case: "Shift+Ctrl+F5" sets shift, then ctrl, and leaves
    // "F5" for SDL.
    for (;;) {
        if (TakePrefix(rest, "ctrl+")) {
            key.ctrl = true;
        } else if (TakePrefix(rest, "alt+")) {
            key.alt = true;
        } else if (TakePrefix(rest, "shift+")) {
            key.shift = true;
        } else {
            break;
        }
    }
    key.sym = SDL_GetKeyFromName(std::string(rest).c_str());
    if (key.sym == SDLK_UNKNOWN) {
        warnings_.push_back(Where(settingsName, line) + "unknown key '" + name + "'; ignored");
        return std::nullopt;
    }
    return key;
}

// Ctrl and Alt must agree exactly, while an extra Shift is let through: a binding for F5 also
// answers Shift+F5. If "F5" stands before "shift+F5" in the list, it therefore takes both presses.
// The masks cover the left and right keys alike, and other modifiers such as Num Lock play no
// part.
bool Bindings::Matches(const HostKey& bound, const SDL_Keysym& key) {
    if (key.sym != bound.sym) return false;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (bound.ctrl != ctrl || bound.alt != alt) return false;
    return !bound.shift || shift;
}

std::optional<BoundPress> Bindings::ForKey(const SDL_Keysym& key) const {
    for (const KeyEntry& entry : keys_) {
        if (Matches(entry.key, key)) return entry.press;
    }
    return std::nullopt;
}

std::string Bindings::ForButton(SDL_GameControllerButton button) const {
    for (const auto& [bound, gameKey] : buttons_) {
        if (bound == button) return gameKey;
    }
    return {};
}

std::string Bindings::ForStick(StickDirection direction) const {
    for (const auto& [bound, gameKey] : stick_) {
        if (bound == direction) return gameKey;
    }
    return {};
}

}  // namespace host::sdl
