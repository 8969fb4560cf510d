#pragma once
// When the program ends on its 80x25 text screen (the exit banner, the message
// about a missing level index) the screen is also written to standard output,
// so the banner stays above the shell's prompt after the window has gone. Only
// the rows down to the last one that is not blank, each without its trailing
// blanks; code page 437 decoded to UTF-8; ANSI colours only for a terminal.

#include <cstdio>
#include <string>

#include "console/console.h"

namespace host::common::inline screen {

enum class MirrorColours { Plain, Ansi };

// The text screen as the mirror writes it.
std::string TextMirrorText(const console::Console& console, MirrorColours colours);

// Writes the mirror to `out`, with colours when `out` is a terminal.
void WriteTextMirror(const console::Console& console, std::FILE* out);

}  // namespace host::common::screen
