#pragma once
// The game's own switches on the command line: how the typed text becomes the
// command text the switches are looked for in, and the search itself. Pure text
// work; the start-up (program.cpp) applies the result to the game state.

#include <cstddef>
#include <string>
#include <string_view>

#include "play/game_state.h"

namespace frontend {

// "/LI:" and at most 12 characters of the name behind it.
constexpr std::size_t LiWindowLength = 16;
constexpr std::size_t MaxLevelIndexNameLength = 12;

struct Switches {
    std::string levelIndexFile = play::DefaultLevelIndexFile;
    float soundOn = 1;
    float logoOn = 1;
};

// The text typed after the program's name with its leading blanks removed and
// the letters a-z turned into capitals (nothing else is changed).
std::string MakeCommandText(std::string_view typed);

// Looks for "/NOSOUND", "/NOLOGO" and "/LI:" at every position of the command
// text, starting from the defaults.
Switches SearchSwitches(std::string_view commandText);

}  // namespace frontend
