// The real clock's loop, on a device whose clock moves only when it sleeps:
// how long a waiting game lets the host rest, what ends a rest, and a wait
// that ends on its moment.

#include "host/common/pacing/real_clock_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_files.h"
#include "console/host.h"
#include "console/virtual_clock_host.h"
#include "host/common/pacing/rest_pacer.h"

namespace {

namespace common = host::common;
constexpr std::int64_t NsPerSecond = 1'000'000'000;

// A host whose clock stands still but for its sleeps, which last to their
// deadline or to the moment a key is due, whichever is first.
class SleepingHost : public console::Host, private common::RealClockDevice {
public:
    SleepingHost() : loop_(*this, common::LoopTimings{}) {}

    std::optional<std::int64_t> keyAtNs;  // a key typed at this moment
    std::vector<std::int64_t> restsNs;    // how long each sleep lasted

    std::int64_t NowNs() override { return nowNs_; }
    std::int32_t StartHundredths() override { return 0; }
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override {
        loop_.AfterCall(console, call, idle);
    }
    void WaitUntil(console::Console& console, std::int64_t ns, console::WaitEnd end) override {
        loop_.WaitUntil(console, ns, end);
    }
    void SkipIdlePasses(console::Console&, const console::IdlePasses& passes) override {
        loop_.SkipIdlePasses(passes);
    }
    void QueueTone(const console::ToneEvent&) override {}
    void StopTones(std::int64_t) override {}
    console::GameFiles& Files() override { return files_; }

private:
    std::int64_t ClockNs() override { return nowNs_; }
    void PumpInput(console::Console& console) override {
        if (keyAtNs && nowNs_ >= *keyAtNs) {
            keyAtNs.reset();
            console.TypeKey("k");
        }
    }
    bool PresentPending(const console::Console& console) const override {
        return console.ScreenVersion() != shownVersion_;
    }
    std::int64_t NextPresentNs() const override { return 0; }
    void MaybePresent(console::Console& console, std::int64_t) override {
        shownVersion_ = console.ScreenVersion();
    }
    bool SleepUntil(console::Console& console, std::int64_t deadlineNs, common::SleepPrecision) override {
        if (deadlineNs <= nowNs_) return false;
        const std::int64_t endNs = keyAtNs && *keyAtNs < deadlineNs ? *keyAtNs : deadlineNs;
        restsNs.push_back(endNs - nowNs_);
        nowNs_ = endNs;
        const bool key = keyAtNs.has_value() && nowNs_ >= *keyAtNs;
        PumpInput(console);
        return key;
    }

    common::RealClockLoop loop_;
    console::NoGameFiles files_;
    std::int64_t nowNs_ = 0;
    std::uint64_t shownVersion_ = 0;
};

TEST(RealClockLoop, AGameThatOnlyPollsRestsFiveSecondsAtATimeUntilItsKeyComes) {
    SleepingHost host;
    host.keyAtNs = 12 * NsPerSecond;
    console::Console console(host);
    // The turn loop's way: the clock read once before, then passes that only poll.
    console.ClockSeconds();
    console::IdleLoop idle(console);
    std::string key;
    int polls = 0;
    while (key.empty() && polls < 1000) {
        key = console.PollKey();
        idle.PassDone();
        ++polls;
    }
    EXPECT_EQ(key, "k");
    // Up to the next tick until the first pass was offered, then two rests of
    // the longest and the one the key ended.
    ASSERT_EQ(host.restsNs.size(), 4u);
    EXPECT_LT(host.restsNs[0], NsPerSecond / 18);
    EXPECT_EQ(host.restsNs[1], 5 * NsPerSecond);
    EXPECT_EQ(host.restsNs[2], 5 * NsPerSecond);
    EXPECT_EQ(host.NowNs(), 12 * NsPerSecond);
}

TEST(RealClockLoop, ALoopThatNamesItsDeadlineRestsUntilItInOneSleep) {
    SleepingHost host;
    console::Console console(host);
    // The menu's way: the same pass until the clock reads more than 11 s.
    const float limit = console.ClockSeconds() + 11.0f;
    console::IdleLoop idle(console);
    int passes = 0;
    while (console.ClockSeconds() <= limit && passes < 1000) {
        ASSERT_TRUE(console.PollKey().empty());
        idle.PassDoneUntil(limit);
        ++passes;
    }
    ASSERT_FALSE(host.restsNs.empty());
    std::int64_t longest = 0;
    for (const std::int64_t rest : host.restsNs) longest = std::max(longest, rest);
    EXPECT_GT(longest, 10 * NsPerSecond) << "the rest did not last to the deadline";
    EXPECT_LE(host.restsNs.size(), 3u) << "woke before the deadline";
}

TEST(RestPacer, ARestLastsToTheNextTickTheNamedMomentOrTheLongestRest) {
    constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        bool clockRead;
        std::optional<std::int64_t> holdsAfterNs;  // the passes' offer, after now; none: no offer
        std::int64_t restNs;                       // 0: to the next tick
    };
    const Case cases[] = {
        {"a game that only polls", false, std::nullopt, 5 * NsPerSecond},
        {"a game that reads its clock", true, std::nullopt, 0},
        {"passes that read no clock after a reading", true, Forever, 5 * NsPerSecond},
        {"the menu's panel 11 s on", true, 11 * NsPerSecond, 11 * NsPerSecond},
        {"a moment two minutes on", true, 120 * NsPerSecond, 60 * NsPerSecond},
    };
    constexpr std::int64_t NowNs = NsPerSecond;
    const std::int64_t nextTickNs = console::Console::TickStartNs(console::Console::TicksAt(NowNs) + 1);
    for (const Case& c : cases) {
        console::VirtualClockHost host;
        console::Console console(host);
        common::RestPacer pacer;
        const console::HostCall call =
            c.clockRead ? console::HostCall::ClockRead : console::HostCall::KeyPoll;
        pacer.RestDue(console, true, call, true, NowNs);
        if (c.holdsAfterNs) {
            console::IdlePasses passes;
            passes.outcomeHoldsUntilNs = *c.holdsAfterNs == Forever ? Forever : NowNs + *c.holdsAfterNs;
            pacer.NotePasses(passes);
        }
        EXPECT_EQ(pacer.RestDeadlineNs(NowNs), c.restNs == 0 ? nextTickNs : NowNs + c.restNs) << c.what;
    }
}

TEST(RealClockLoop, AWaitEndsOnItsMomentOrAtAPress) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> keyAtNs;
        console::WaitEnd end;
        std::int64_t endsAtNs;
    };
    const Case cases[] = {
        {"to its moment", std::nullopt, console::WaitEnd::AtTime, 3 * NsPerSecond},
        {"a key does not end a timed wait", NsPerSecond, console::WaitEnd::AtTime, 3 * NsPerSecond},
        {"a press ends it", NsPerSecond, console::WaitEnd::AtTimeOrPress, NsPerSecond},
    };
    for (const Case& c : cases) {
        SleepingHost host;
        host.keyAtNs = c.keyAtNs;
        console::Console console(host);
        host.WaitUntil(console, 3 * NsPerSecond, c.end);
        EXPECT_EQ(host.NowNs(), c.endsAtNs) << c.what;
    }
}

}  // namespace
