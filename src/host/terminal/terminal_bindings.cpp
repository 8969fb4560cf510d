#include "host/terminal/terminal_bindings.h"

#include <optional>
#include <utility>

#include "console/keys.h"

namespace host::terminal {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// The window's names of the keys without a character, and of those with one
// that have a name, beside the game's own names (settings.h) they are.
constexpr std::pair<std::string_view, std::string_view> WindowNames[] = {
    {"Return", "ENTER"},        {"Enter", "ENTER"},   {"Escape", "ESC"}, {"Space", "SPACE"},
    {"PageUp", "PGUP"},         {"PageDown", "PGDN"}, {"Insert", "INS"}, {"Delete", "DEL"},
    {"Backspace", "BACKSPACE"}, {"Tab", "TAB"},
};

}  // namespace

std::string TerminalKeyNamed(std::string_view name) {
    if (name.size() == 1)
        return name.front() > ' ' && name.front() < 127 ? std::string(1, Lower(name.front())) : "";
    std::string_view gameName = name;
    for (const auto& [windowName, own] : WindowNames) {
        if (SameWord(name, windowName)) gameName = own;
    }
    // A name with Ctrl+ or Alt+, or one of the keypad's, is none of the game's names.
    return common::GameKeyForName(gameName);
}

TerminalBindings::TerminalBindings(const std::vector<common::KeyBinding>& keys) {
    for (const common::KeyBinding& binding : keys) {
        std::string_view name = binding.hostKey;
        bool shift = false;
        if (name.size() > 6 && SameWord(name.substr(0, 6), "shift+")) {
            shift = true;
            name.remove_prefix(6);
        }
        Entry entry;
        entry.gameKey = binding.gameKey;
        if (name.size() == 1) {
            const char c = name.front();
            if (c <= ' ' || c >= 127) continue;
            const bool letter = Lower(c) != c || (c >= 'a' && c <= 'z');
            if (letter) {
                entry.pcKey = std::string(1, shift ? static_cast<char>(Lower(c) - 'a' + 'A') : Lower(c));
                entry.eitherCase = !shift;
            } else {
                if (shift) continue;  // which character a shifted one is depends on the keyboard
                entry.pcKey = std::string(1, c);
            }
        } else {
            if (shift) continue;
            entry.pcKey = TerminalKeyNamed(name);
            if (entry.pcKey.empty()) continue;
        }
        entries_.push_back(std::move(entry));
    }
}

std::string TerminalBindings::Typed(const std::string& pcKey) const {
    for (const Entry& entry : entries_) {
        if (pcKey == entry.pcKey ||
            (entry.eitherCase && pcKey.size() == 1 && Lower(pcKey[0]) == entry.pcKey[0]))
            return entry.gameKey;
    }
    return pcKey;
}

}  // namespace host::terminal
