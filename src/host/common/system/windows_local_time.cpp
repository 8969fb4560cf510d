// The PC's clock on Windows (local_time.h): the local time as the system's
// own clock and time zone give it.
#include <windows.h>

#include "console/console.h"
#include "host/common/system/local_time.h"

namespace host::common::inline system {

std::int32_t LocalHundredthsNow() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    const long long total =
        ((local.wHour * 60LL + local.wMinute) * 60 + (local.wSecond > 59 ? 59 : local.wSecond)) * 100 +
        local.wMilliseconds / 10;
    return static_cast<std::int32_t>(total % console::HundredthsPerDay);
}

}  // namespace host::common::system
