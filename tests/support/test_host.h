#pragma once
// A host for unit tests: the game's virtual clock (console/virtual_clock_host.h),
// with keys typed at chosen moments and a record of every tone added. A test
// that would run for more than `limitNs` of virtual time ends with
// ProgramEnd{99} instead of hanging.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "host/common/system/posix_game_files.h"

namespace testsupport {

class TestHost : public console::VirtualClockHost {
public:
    struct ScheduledKey {
        std::int64_t atNs = 0;
        std::string key;  // empty: a press that gives no character
    };

    std::int64_t limitNs = 3600LL * 1000000000LL;
    std::vector<console::ToneEvent> tones;
    std::vector<std::int64_t> stops;
    std::deque<ScheduledKey> keys;  // in time order
    std::uint64_t afterCalls = 0;
    host::common::PosixGameFiles files;

    // Types `key` once the virtual clock reaches `seconds` after the start.
    void TypeAt(double seconds, std::string key) {
        keys.push_back({static_cast<std::int64_t>(seconds * 1e9), std::move(key)});
    }
    // Types each key of the list at the same moment.
    void TypeAllAt(double seconds, const std::vector<std::string>& list) {
        for (const auto& k : list) TypeAt(seconds, k);
    }

    void AfterCall(console::Console& console, console::HostCall, bool) override {
        ++afterCalls;
        Advance(console, nowNs + console::VirtualNsPerCall);
    }

    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override {
        const std::uint64_t presses = console.PressCount();
        while (nowNs < ns) {
            std::int64_t next = ns;
            if (!keys.empty() && keys.front().atNs > nowNs && keys.front().atNs < ns) {
                next = keys.front().atNs;
            }
            Advance(console, next);
            if (end == console::WaitEnd::AtTimeOrPress && console.PressCount() != presses) return;
        }
    }

    void QueueTone(const console::ToneEvent& tone) override { tones.push_back(tone); }
    void StopTones(std::int64_t atNs) override { stops.push_back(atNs); }
    console::GameFiles& Files() override { return files; }

private:
    void Advance(console::Console& console, std::int64_t toNs) {
        if (toNs > nowNs) nowNs = toNs;
        while (!keys.empty() && keys.front().atNs <= nowNs) {
            if (keys.front().key.empty()) {
                console.NotePress();
            } else {
                console.TypeKey(keys.front().key);
            }
            keys.pop_front();
        }
        if (nowNs > limitNs) throw console::ProgramEnd{99};
    }
};

}  // namespace testsupport
