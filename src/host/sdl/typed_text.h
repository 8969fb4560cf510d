#pragma once
// Typed text to the keys the game receives: the window delivers what the
// player types as UTF-8 (with Shift, Caps Lock and the keyboard layout already
// applied), and the game's keyboard holds code page 437 characters. Nothing
// here knows of SDL, so the translation can be checked on its own.

#include <string>
#include <string_view>
#include <vector>

namespace host::sdl {

// One key a typed character gives: its code page 437 code as a one-character
// text, or an empty text for a character the PC's character set does not have
// (still a press, but nothing for the keyboard buffer).
std::vector<std::string> TypedTextKeys(std::string_view utf8);

}  // namespace host::sdl
