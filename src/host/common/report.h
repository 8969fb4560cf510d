#pragma once
// The one place where the host side tells the player of a problem: a line
// "vormlin: ..." on standard error. Game code never reports; it has its
// failure trap.

#include <string_view>

#include "host/common/result.h"

namespace host::common {

// Writes "vormlin: <message>" and a line end to standard error.
void Report(std::string_view message);

// Reports a failed result's message; nothing for one that is done. Returns
// whether it was done.
bool ReportIfFailed(const Result& result);

}  // namespace host::common
