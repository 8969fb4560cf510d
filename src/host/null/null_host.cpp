#include "host/null/null_host.h"

#include <optional>
#include <utility>

#include "console/virtual_clock.h"
#include "host/common/script/script.h"

namespace host::null {

namespace {

// A player's pace: the screen a key leads to is shown before the next comes.
constexpr std::int64_t KeyGapNs = 2'000'000'000;

}  // namespace

NullHost::NullHost(std::vector<std::string> keys, console::GameFiles& files)
    : keys_(std::move(keys)), files_(files) {}

// A real host gives the local time (host/common/system/local_time.h).
std::int32_t NullHost::StartHundredths() { return console::NoonHundredths; }

void NullHost::AfterCall(console::Console& console, console::HostCall call, bool idle) {
    // Where a device's host takes its input and shows the screen when it
    // changed; a host on the real clock hands this call to its loop
    // (host/common/pacing/real_clock_loop.h), which also rests here while the game waits.
    if (console.ScreenVersion() != shownVersion_) {
        shownVersion_ = console.ScreenVersion();
        ++frames_;
    }
    nowNs_ += console::VirtualNsPerCall;
    if (call != console::HostCall::KeyPoll || !idle || nowNs_ < nextKeyNs_) return;
    if (nextKey_ == keys_.size()) throw console::ProgramEnd{0};
    nextKeyNs_ = nowNs_ + KeyGapNs;
    const std::optional<std::string> key = common::KeyTextForName(keys_[nextKey_++]);
    if (!key || key->empty()) {
        console.NotePress();
    } else {
        console.TypeKey(*key);
    }
}

void NullHost::WaitUntil(console::Console&, std::int64_t ns, console::WaitEnd) {
    // No key comes during a wait, so it lasts to its end.
    if (ns > nowNs_) nowNs_ = ns;
}

void NullHost::QueueTone(const console::ToneEvent& tone) {
    if (tone.frequencyHz > 0) ++tones_;
}

void NullHost::StopTones(std::int64_t) {}

void NullHost::SkipIdlePasses(console::Console&, const console::IdlePasses&) {
    // The next key comes at the next empty poll, so no pass may be moved over
    // (a host that may: console::IdlePassesToSkip).
}

}  // namespace host::null
