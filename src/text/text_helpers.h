#pragma once
// The four small text routines that the front end, the game and the endings
// share: a centred text, a band of cleared rows, a pause that SPACE cuts short,
// and the wipe that sweeps black lines across the picture. They use the console
// only, and run as shared routines under the failure trap.

#include <string_view>

#include "console/console.h"

namespace text {

void PrintCentered(console::Console& console, float row, float colour, std::string_view text);
void ClearRows(console::Console& console, float first, float last);
void Pause(console::Console& console, float seconds);
void WipeScreen(console::Console& console, float top, float bottom);

}  // namespace text
