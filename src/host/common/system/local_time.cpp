/*
 * Splits one reading of the system clock into whole seconds, which become local hours, minutes and
 * seconds, and a remainder that supplies the hundredths.
 */
#include "host/common/system/local_time.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "console/console.h"

namespace host::common::inline system {

std::int32_t LocalHundredthsNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10, 0, 99);
    // A leap second (60) counts as 59; 13:05:07.42 gives ((13 * 60 + 5) * 60 + 7) * 100 + 42 =
    // 4,710,742.
    const long long total =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 100 + hundredths;
    return static_cast<std::int32_t>(total % console::HundredthsPerDay);
}

}  // namespace host::common::system
