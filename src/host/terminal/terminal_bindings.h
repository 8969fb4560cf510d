#pragma once
// The key bindings of the settings file ([keys], settings.h) in the terminal:
// a host key, named as the window names it ("Up", "F2", "Return", "W",
// "Shift+W"), types the game key bound to it instead of its own. The host
// keys are matched against the PC keys the terminal's bytes were read as
// (terminal_keys.h): the cursor and function keys, Enter, Escape, Backspace,
// Tab, Space and the characters. A letter matches in either case, with Shift+
// in its capital only. Bindings with Ctrl+ or Alt+, and names of keys the
// terminal does not send (the keypad's, the window's own), work in the window
// only and are left out here. Pure: nothing here reads a device.

#include <string>
#include <string_view>
#include <vector>

#include "host/common/program/settings.h"

namespace host::terminal {

// The PC key the terminal reads for the host key `name` (no Shift+, Ctrl+ or
// Alt+); empty when the terminal sends no such key.
std::string TerminalKeyNamed(std::string_view name);

class TerminalBindings {
public:
    TerminalBindings() = default;
    explicit TerminalBindings(const std::vector<common::KeyBinding>& keys);

    // The game key `pcKey` types: the one bound to it, or itself.
    std::string Typed(const std::string& pcKey) const;

private:
    struct Entry {
        std::string pcKey;  // the key as the terminal reads it
        bool eitherCase = false;
        std::string gameKey;
    };
    std::vector<Entry> entries_;
};

}  // namespace host::terminal
