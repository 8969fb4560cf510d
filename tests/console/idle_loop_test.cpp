// A waiting loop's offer of the passes that repeat it: with the clock limit
// the loop names, the passes stay the same up to the first tick at which the
// clock reads more than the limit, or turns over at midnight; without one,
// up to the next tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/host.h"
#include "console/virtual_clock_host.h"

namespace {

// A virtual clock that keeps the last offer of idle passes.
class OfferHost : public console::VirtualClockHost {
public:
    void SkipIdlePasses(console::Console&, const console::IdlePasses& passes) override { offer = passes; }
    std::optional<console::IdlePasses> offer;
};

// The clock's reading at `tick`, as the game sees it.
float ReadingAt(std::int32_t startHundredths, std::int64_t tick) {
    const std::int64_t hundredths = (startHundredths + (tick * 6553600) / 1193182) % 8640000;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

TEST(IdleLoopOffer, PassesHoldUntilTheClockReadsMoreThanTheLimitOrTurnsOver) {
    struct Case {
        const char* what;
        std::int32_t startHundredths;
        std::optional<float> limitAfterReading;  // seconds after the pass's reading; none: PassDone
    };
    const Case cases[] = {
        {"two seconds on", 12 * 360000, 2.0f},     {"twelve seconds on", 12 * 360000 + 37, 12.0f},
        {"the reading itself", 12 * 360000, 0.0f}, {"already passed", 12 * 360000, -1.0f},
        {"past midnight", 8640000 - 100, 5.0f},    {"no limit", 12 * 360000, std::nullopt},
    };
    for (const Case& c : cases) {
        // Given a waiting loop that reads the clock and polls for a key
        OfferHost host;
        host.startHundredths = c.startHundredths;
        console::Console console(host);
        console::IdleLoop idle(console);
        float reading = 0;
        for (int pass = 0; pass < 2; ++pass) {
            reading = console.ClockSeconds();
            console.PollKey();
            // When a pass ends, naming its limit or not
            if (c.limitAfterReading) {
                idle.PassDoneUntil(reading + *c.limitAfterReading);
            } else {
                idle.PassDone();
            }
        }

        // Then the offer holds up to the first tick that reads more than the
        // limit or less than the reading (midnight), and never less than to the next tick
        ASSERT_TRUE(host.offer) << c.what;
        const std::int64_t tick = console::Console::TicksAt(host.nowNs - 2 * console::VirtualNsPerCall);
        std::int64_t expected = tick + 1;
        if (c.limitAfterReading) {
            const float limit = reading + *c.limitAfterReading;
            while (!(ReadingAt(c.startHundredths, expected) > limit) &&
                   !(ReadingAt(c.startHundredths, expected) < reading))
                ++expected;
        }
        EXPECT_EQ(host.offer->outcomeHoldsUntilNs, console::Console::TickStartNs(expected)) << c.what;
        EXPECT_GE(host.offer->outcomeHoldsUntilNs, host.offer->readingHoldsUntilNs) << c.what;
    }
}

}  // namespace
