#pragma once
// Text from outside the program (a file name, a level name, a line of a
// file) made safe to show in a message: control bytes escaped, so that no
// name can move the cursor or retitle a terminal, and the game files' bytes
// decoded from code page 437 as the screen shows them. Also that code page's
// characters in UTF-8, shared by every capture and host that shows cells.

#include <string>
#include <string_view>

namespace console {

// The character of code page 437 `code`, in UTF-8, as the PC's video ROM
// draws it: codes 1-31 and 127 as their graphic forms, 0, 32 and 255 blank.
const char* Cp437Utf8(unsigned char code);

// `text` with its control bytes (0-31 and 127) written as \xNN; every other
// byte as it is. For text that is UTF-8 already (names the player typed).
std::string EscapedText(std::string_view text);

// The bytes of a game file as a message shows them: code page 437 decoded to
// UTF-8 (as a `cells` capture decodes them), the control bytes escaped as
// EscapedText does.
std::string GameFileText(std::string_view bytes);

}  // namespace console
