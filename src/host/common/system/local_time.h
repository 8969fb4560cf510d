#pragma once
// The time of day a run on the real clock starts at, as the PC's clock shows
// it: the local time now in hundredths of a second since midnight. Reads the
// system clock and the time zone; nothing else.

#include <cstdint>

namespace host::common::inline system {

std::int32_t LocalHundredthsNow();

}  // namespace host::common::system
