#pragma once
// The one place where the host side tells the player of a problem: a line
// "vormlin: ..." on standard error. Game code never reports; it has its
// failure trap.

#include <functional>
#include <string>
#include <string_view>

#include "host/common/program/result.h"

namespace host::common::inline program {

// Writes "vormlin: <message>" and a line end to standard error, the
// message's control bytes escaped (console::EscapedText); text from a game
// file goes in decoded (console::GameFileText).
void Report(std::string_view message);

// Reports a failed result's message, with the system's reason where there is
// one (Result::Text); nothing for one that is done. Returns
// whether it was done.
bool ReportIfFailed(const Result& result);

// What the game files call when the score table cannot be saved: the player
// hears of it once for each new reason, and the table is kept in the game's
// memory until the program ends.
// Chosen (quirks: a failed save said once).
std::function<void(const std::string&)> SaveFailureReporter();

}  // namespace host::common::program
