#pragma once
// The names of the game's keys that have no character of their own, and of
// the space, as key scripts and the settings file write them: one table for
// both, so that a key is named alike wherever a player writes it. Only the
// console's key texts are read here.

#include <array>
#include <string_view>

#include "console/keys.h"

namespace host::common::inline program {

struct KeyName {
    std::string_view name;  // in capitals; readers take any case
    std::string_view key;   // the text the keyboard buffer receives
};

inline constexpr std::array<KeyName, 15 + console::FunctionKeyCount> KeyNames = {{
    {"SPACE", console::SpaceKey},       {"ENTER", console::EnterKey},
    {"ESC", console::EscapeKey},        {"BACKSPACE", console::BackspaceKey},
    {"TAB", console::TabKey},           {"UP", console::UpKey},
    {"DOWN", console::DownKey},         {"LEFT", console::LeftKey},
    {"RIGHT", console::RightKey},       {"HOME", console::HomeKey},
    {"END", console::EndKey},           {"PGUP", console::PageUpKey},
    {"PGDN", console::PageDownKey},     {"INS", console::InsertKey},
    {"DEL", console::DeleteKey},        {"F1", console::FunctionKeys[0]},
    {"F2", console::FunctionKeys[1]},   {"F3", console::FunctionKeys[2]},
    {"F4", console::FunctionKeys[3]},   {"F5", console::FunctionKeys[4]},
    {"F6", console::FunctionKeys[5]},   {"F7", console::FunctionKeys[6]},
    {"F8", console::FunctionKeys[7]},   {"F9", console::FunctionKeys[8]},
    {"F10", console::FunctionKeys[9]},  {"F11", console::FunctionKeys[10]},
    {"F12", console::FunctionKeys[11]},
}};
static_assert(console::FunctionKeyCount == 12, "a row of KeyNames for each function key");

}  // namespace host::common::program
