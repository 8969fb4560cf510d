#pragma once
// The PC's keys as the keyboard buffer holds them and PollKey gives them: a key
// with a character is that one character; a key without one (the cursor keys,
// the function keys) is code 0 followed by the key's scan code. The game
// compares the keys it knows with these, and every host types them from here.
// Names only: nothing here reads a key.

#include <string_view>

namespace console {

// Keys with a character.
inline constexpr std::string_view EscapeKey = "\x1b";
inline constexpr std::string_view EnterKey = "\r";
inline constexpr std::string_view BackspaceKey = "\b";
inline constexpr std::string_view TabKey = "\t";
inline constexpr std::string_view SpaceKey = " ";

// Keys without a character: code 0, then the scan code.
inline constexpr std::string_view HomeKey{"\x00\x47", 2};      // 71
inline constexpr std::string_view UpKey{"\x00\x48", 2};        // 72
inline constexpr std::string_view PageUpKey{"\x00\x49", 2};    // 73
inline constexpr std::string_view LeftKey{"\x00\x4b", 2};      // 75
inline constexpr std::string_view RightKey{"\x00\x4d", 2};     // 77
inline constexpr std::string_view EndKey{"\x00\x4f", 2};       // 79
inline constexpr std::string_view DownKey{"\x00\x50", 2};      // 80
inline constexpr std::string_view PageDownKey{"\x00\x51", 2};  // 81
inline constexpr std::string_view InsertKey{"\x00\x52", 2};    // 82
inline constexpr std::string_view DeleteKey{"\x00\x53", 2};    // 83

// F1 to F12: FunctionKeys[0] is F1. F1-F10 have the scan codes 59-68, F11 and
// F12 the codes 133 and 134 of the enhanced keyboard.
inline constexpr int FunctionKeyCount = 12;
inline constexpr std::string_view FunctionKeys[FunctionKeyCount] = {
    {"\x00\x3b", 2}, {"\x00\x3c", 2}, {"\x00\x3d", 2}, {"\x00\x3e", 2}, {"\x00\x3f", 2}, {"\x00\x40", 2},
    {"\x00\x41", 2}, {"\x00\x42", 2}, {"\x00\x43", 2}, {"\x00\x44", 2}, {"\x00\x85", 2}, {"\x00\x86", 2},
};

}  // namespace console
