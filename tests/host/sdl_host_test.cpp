// The window host's real clock: a game that only waits costs almost no
// processor time, yet sees every step of its clock and every moment it waits
// for. Runs without a display (SDL's dummy drivers).

#include "host/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"

namespace {

// The game's files, real ones, for every host of these tests.
host::common::PosixGameFiles gameFiles;

constexpr std::int64_t Ms = 1000000;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class SdlHostClock : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(SdlHostClock, RestsInAClockLoopYetSeesEveryStepOfTheClock) {
    // Given a game that does nothing but read its clock for a second
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    std::vector<float> readings;
    long passes = 0;
    const double cpuBefore = ThreadCpuSeconds();
    const std::int64_t endNs = sdl.NowNs() + 1000 * Ms;

    // When it loops
    while (sdl.NowNs() < endNs) {
        const float reading = console.ClockSeconds();
        if (readings.empty() || reading != readings.back()) readings.push_back(reading);
        ++passes;
    }
    const double cpuSeconds = ThreadCpuSeconds() - cpuBefore;

    // Then it saw the clock step about 18 times, never missing a step
    EXPECT_NEAR(static_cast<double>(readings.size()), 18.2, 2.0);
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const double step = readings[i] - readings[i - 1];
        EXPECT_TRUE(std::fabs(step - 0.05) < 0.006 || std::fabs(step - 0.06) < 0.006)
            << "step of " << step << " s after reading " << i;
    }
    // And it was let through only a few times a step, sleeping in between
    EXPECT_LT(passes, 500);
    EXPECT_LT(cpuSeconds, 0.2);
}

TEST_F(SdlHostClock, RestsWhileTheGameWaitsForAKey) {
    // Given a game that polls for a key that never comes, for half a second
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    const double cpuBefore = ThreadCpuSeconds();
    const std::int64_t endNs = sdl.NowNs() + 500 * Ms;
    long polls = 0;

    // When it polls
    while (sdl.NowNs() < endNs) {
        EXPECT_EQ(console.PollKey(), "");
        ++polls;
    }

    // Then the host slept between the polls
    EXPECT_LT(polls, 500);
    EXPECT_LT(ThreadCpuSeconds() - cpuBefore, 0.1);
}

TEST_F(SdlHostClock, AWaitingLoopThatNamesItsClockLimitRestsUntilThen) {
    // Given a waiting loop that reads its clock and polls for a key, and says
    // its passes stay the same until the clock reads more than two seconds on
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    const float limit = console.ClockSeconds() + 2.0f;
    long passes = 0;
    std::int64_t pastAtNs = -1;
    const std::int64_t endNs = sdl.NowNs() + 3000 * Ms;

    // When it runs for three seconds
    console::IdleLoop idle(console);
    while (sdl.NowNs() < endNs && pastAtNs < 0) {
        if (console.ClockSeconds() > limit) pastAtNs = sdl.NowNs();
        console.PollKey();
        ++passes;
        idle.PassDoneUntil(limit);
    }

    // Then it made only a few passes before the limit, not a few a clock tick
    ASSERT_GE(pastAtNs, 0) << "the clock never passed the limit";
    EXPECT_LT(passes, 25);
    // And it saw the clock pass the limit at the tick that did (allowing for a busy machine)
    EXPECT_GE(pastAtNs, 1950 * Ms);
    EXPECT_LT(pastAtNs, 2100 * Ms);
}

TEST_F(SdlHostClock, KeepsTheGameBusyWhileItDraws) {
    // Given a game that changes the picture between its clock readings
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    const std::int64_t endNs = sdl.NowNs() + 200 * Ms;
    long passes = 0;

    // When it draws a pixel after every reading
    while (sdl.NowNs() < endNs) {
        console.ClockSeconds();
        console.PlotPixel(static_cast<float>(passes % 320), static_cast<float>((passes / 320) % 200),
                          static_cast<float>(1 + passes % 15));
        ++passes;
    }

    // Then the host never made it wait
    EXPECT_GT(passes, 1000);
}

TEST_F(SdlHostClock, WaitsUntilTheMomentAskedFor) {
    // Given a window host
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);
    ASSERT_TRUE(sdl.Ready());
    console::Console console(sdl);
    sdl.WaitUntil(console, sdl.NowNs() + 20 * Ms, console::WaitEnd::AtTime);  // the first frame is shown

    for (const std::int64_t waitNs : {1 * Ms / 2, 3 * Ms, 40 * Ms}) {
        // When the game waits
        const std::int64_t untilNs = sdl.NowNs() + waitNs;
        sdl.WaitUntil(console, untilNs, console::WaitEnd::AtTime);

        // Then the wait ends on time, not early and only a little late
        const std::int64_t lateNs = sdl.NowNs() - untilNs;
        EXPECT_GE(lateNs, 0) << waitNs;
        // (the bound allows for a busy machine's scheduler, not for a missed frame)
        EXPECT_LT(lateNs, 20 * Ms) << waitNs;
    }
}

TEST_F(SdlHostClock, StartsAtTheLocalTimeOfDay) {
    // Given the local time of day now
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long nowHundredths = ((local.tm_hour * 60L + local.tm_min) * 60 + local.tm_sec) * 100;

    // When a window host starts
    host::sdl::SdlOptions options;
    options.settings.scale = 1;
    host::sdl::SdlHost sdl(options, gameFiles);

    // Then its run starts at that time (allowing for a second turning over, and midnight)
    const long difference = (sdl.StartHundredths() - nowHundredths + 8640000) % 8640000;
    EXPECT_LT(std::min(difference, 8640000 - difference), 300);
    EXPECT_GE(sdl.NowNs(), 0);
}

}  // namespace
