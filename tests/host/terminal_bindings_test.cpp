// The settings file's key bindings in the terminal: the host keys, named as
// the window names them, matched against the PC keys the terminal's bytes are
// read as; the ones the terminal cannot send left out.

#include "host/terminal/terminal_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace {

using host::common::KeyBinding;
using host::terminal::TerminalBindings;

TEST(TerminalBindings, AHostKeyTypesTheGameKeyBoundToItAndAnyOtherTypesItself) {
    // Given bindings as the settings file gives them
    const TerminalBindings bindings({
        {"Up", "w", 1},
        {"Return", std::string(console::SpaceKey), 2},
        {"F2", std::string(console::EscapeKey), 3},
        {"PageDown", "s", 4},
        {"J", "a", 5},
        {"Shift+K", "d", 6},
        {"7", std::string(console::UpKey), 7},
        {"Ctrl+L", "x", 8},
        {"Keypad 8", "y", 9},
    });
    struct Case {
        const char* what;
        std::string pressed;
        std::string typed;
    };
    const Case cases[] = {
        {"a cursor key", std::string(console::UpKey), "w"},
        {"Enter, by the window's name", std::string(console::EnterKey), std::string(console::SpaceKey)},
        {"a function key", std::string(console::FunctionKeys[1]), std::string(console::EscapeKey)},
        {"Page Down", std::string(console::PageDownKey), "s"},
        {"a letter", "j", "a"},
        {"a letter with Shift", "J", "a"},
        {"a letter bound with Shift, without it", "k", "k"},
        {"a letter bound with Shift, with it", "K", "d"},
        {"a digit", "7", std::string(console::UpKey)},
        {"an unbound cursor key", std::string(console::DownKey), std::string(console::DownKey)},
        {"a key bound with Ctrl (the window's only)", "l", "l"},
        {"an unbound letter", "y", "y"},
    };
    for (const Case& c : cases) EXPECT_EQ(bindings.Typed(c.pressed), c.typed) << c.what;
}

TEST(TerminalBindings, WithoutBindingsEveryKeyTypesItself) {
    const TerminalBindings bindings;
    for (const std::string& key :
         {std::string("w"), std::string(console::UpKey), std::string(console::EnterKey)})
        EXPECT_EQ(bindings.Typed(key), key);
}

}  // namespace
