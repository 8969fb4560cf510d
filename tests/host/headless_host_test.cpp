// The headless host's virtual clock and the script commands it carries out.

#include "host/headless/headless_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/common/system/posix_game_files.h"
#include "support/parsed_script.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t Ms = 1000000;

// The game's files, real ones, for every host of these tests.
host::common::PosixGameFiles gameFiles;

host::headless::HeadlessHost MakeHost(const std::string& scriptText,
                                      std::int32_t startHundredths = 12 * 360000,
                                      const std::string& captureDir = "") {
    host::common::Script script = testsupport::ParsedScript(scriptText);
    host::headless::HeadlessOptions options;
    options.startHundredths = startHundredths;
    options.scriptName = "test.script";
    options.captureDir = captureDir;
    return host::headless::HeadlessHost(std::move(script), options, gameFiles);
}

// Runs `body` and gives the status of the ProgramEnd it ends with, or -1.
template <class Body>
int EndStatus(Body&& body) {
    try {
        body();
    } catch (const console::ProgramEnd& end) {
        return end.status;
    }
    return -1;
}

TEST(HeadlessClock, EveryClockReadingAndPollMovesOnOneMillisecond) {
    // Given a fresh run
    host::headless::HeadlessHost headless = MakeHost("wait 60\n");
    console::Console console(headless);
    EXPECT_EQ(headless.NowNs(), 0);
    // When the game reads the clock and polls the keyboard
    console.ClockSeconds();
    EXPECT_EQ(headless.NowNs(), 1 * Ms);
    console.PollKey();
    console.PollKey();
    // Then each call moved the clock on by exactly 1 ms
    EXPECT_EQ(headless.NowNs(), 3 * Ms);
}

TEST(HeadlessClock, FirstReadingIsTheStartTime) {
    struct Case {
        std::int32_t startHundredths;
        float seconds;
    };
    const Case cases[] = {
        {12 * 360000, 43200.0f}, {0, 0.0f}, {8639999, 86399.99f}, {3723 * 100 + 45, 3723.45f}};
    for (const Case& c : cases) {
        host::headless::HeadlessHost headless = MakeHost("wait 60\n", c.startHundredths);
        console::Console console(headless);
        EXPECT_EQ(headless.StartHundredths(), c.startHundredths);
        EXPECT_EQ(console.ClockSeconds(), c.seconds);
    }
}

TEST(HeadlessClock, ClockStepsLikeThePcsTimerTick) {
    // Given a run started at noon, When the game polls for a while,
    host::headless::HeadlessHost headless = MakeHost("wait 60\n");
    console::Console console(headless);
    const float first = console.ClockSeconds();
    float reading = first;
    while (reading == first) reading = console.ClockSeconds();
    // Then the first step comes after one tick of about 54.9 ms and is 5 hundredths
    EXPECT_EQ(headless.NowNs(), 56 * Ms);  // the reading at 55 ms is the first past the tick
    EXPECT_EQ(reading, 43200.05f);
}

TEST(HeadlessScript, KeyArrivesAtItsTime) {
    // Given a script that types "x" after 10 ms
    host::headless::HeadlessHost headless = MakeHost("wait 0.010\nkey x\nwait 5\n");
    console::Console console(headless);
    // When the game polls until it gets a key
    std::string key;
    std::int64_t polledAtNs = 0;
    while (key.empty()) {
        polledAtNs = headless.NowNs();
        key = console.PollKey();
    }
    // Then the poll made at 10 ms is the first to see it
    EXPECT_EQ(key, "x");
    EXPECT_EQ(polledAtNs, 10 * Ms);
}

TEST(HeadlessScript, PointerEventsArriveAtTheirTimeAsCells) {
    // Given a script that presses, drags and lets go of the pointer after 10 ms
    host::headless::HeadlessHost headless =
        MakeHost("wait 0.010\npointer press 3 4\npointer drag 25 40\npointer release 25 40\nwait 5\n");
    console::Console console(headless);
    const std::uint64_t presses = console.PressCount();
    // When the game polls until the pointer has done something
    while (console.PointerEventsWaiting() == 0) console.PollKey();
    // Then they come as the clock reaches 10 ms, all three in order, and the press counts as one
    EXPECT_EQ(headless.NowNs(), 10 * Ms);
    using console::PointerAction;
    EXPECT_EQ(console.PollPointer(), (console::PointerEvent{PointerAction::Press, 3, 4}));
    EXPECT_EQ(console.PollPointer(), (console::PointerEvent{PointerAction::Drag, 25, 40}));
    EXPECT_EQ(console.PollPointer(), (console::PointerEvent{PointerAction::Release, 25, 40}));
    EXPECT_FALSE(console.PollPointer());
    EXPECT_EQ(console.PressCount(), presses + 1);
}

TEST(HeadlessScript, TypedTextFillsTheBufferAndLosesTheRest) {
    host::headless::HeadlessHost headless = MakeHost("type abcdefghijklmnopqrst\nwait 5\n");
    console::Console console(headless);
    console.ClockSeconds();
    EXPECT_EQ(console.KeysWaiting(), static_cast<std::size_t>(console::KeyBufferSize));
    EXPECT_EQ(console.PollKey(), "a");
}

TEST(HeadlessScript, ExtendedKeysArriveAsScanCodes) {
    host::headless::HeadlessHost headless = MakeHost("key UP\nkey ENTER\nwait 5\n");
    console::Console console(headless);
    console.ClockSeconds();
    EXPECT_EQ(console.PollKey(), std::string("\0\x48", 2));
    EXPECT_EQ(console.PollKey(), "\r");
}

TEST(HeadlessWait, JumpsToTheMomentWaitedFor) {
    host::headless::HeadlessHost headless = MakeHost("wait 60\n");
    console::Console console(headless);
    headless.WaitUntil(console, 2500 * Ms, console::WaitEnd::AtTime);
    EXPECT_EQ(headless.NowNs(), 2500 * Ms);
}

TEST(HeadlessWait, KeyEndsTheWaitAtItsOwnTimeAndStaysInTheBuffer) {
    // Given a key typed half a second into a two-second wait
    host::headless::HeadlessHost headless = MakeHost("wait 0.5\nkey a\nwait 10\n");
    console::Console console(headless);
    // When the game waits for two seconds or a key
    console.WaitSecondsOrKey(2);
    // Then the wait ends when the key comes, and the key is still there to poll
    EXPECT_EQ(headless.NowNs(), 500 * Ms);
    EXPECT_EQ(console.PollKey(), "a");
}

TEST(HeadlessWait, ShiftEndsTheWaitButTypesNothing) {
    host::headless::HeadlessHost headless = MakeHost("wait 0.25\nkey SHIFT\nwait 10\n");
    console::Console console(headless);
    console.WaitSecondsOrKey(2);
    EXPECT_EQ(headless.NowNs(), 250 * Ms);
    EXPECT_EQ(console.PollKey(), "");
}

TEST(HeadlessWait, KeysDoNotEndAPlainWait) {
    host::headless::HeadlessHost headless = MakeHost("wait 0.25\nkey a\nwait 10\n");
    console::Console console(headless);
    headless.WaitUntil(console, 1000 * Ms, console::WaitEnd::AtTime);
    EXPECT_EQ(headless.NowNs(), 1000 * Ms);
    EXPECT_EQ(console.KeysWaiting(), 1u);
}

TEST(HeadlessEnd, ProgramEndsWhenTheScriptIsDone) {
    // Given a script whose last line is a wait of 5 ms
    host::headless::HeadlessHost headless = MakeHost("key a\nwait 0.005\n");
    console::Console console(headless);
    // When the game keeps polling, Then the run ends as by quit at 5 ms
    const int status = EndStatus([&] {
        for (;;) console.PollKey();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headless.NowNs(), 5 * Ms);
}

TEST(HeadlessEnd, QuitEndsTheRunAtOnce) {
    host::headless::HeadlessHost headless = MakeHost("wait 1\nquit\nwait 5\nkey a\n");
    console::Console console(headless);
    const int status = EndStatus([&] { console.WaitSecondsOrKey(0); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headless.NowNs(), 1000 * Ms);
}

TEST(HeadlessEnd, WaitForAnyKeyEndsWithTheScript) {
    // The game's wait for a key alone (no time limit) cannot outlast the script.
    host::headless::HeadlessHost headless = MakeHost("wait 3\n");
    console::Console console(headless);
    EXPECT_EQ(EndStatus([&] { console.WaitSecondsOrKey(0); }), 0);
    EXPECT_EQ(headless.NowNs(), 3000 * Ms);
}

class HeadlessCaptures : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vormlin-captures-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(HeadlessCaptures, ShotAndCellsShowTheScreenAtTheirTime) {
    // Given a picture that changes after 1 s, and captures before and after
    host::headless::HeadlessHost headless = MakeHost(
        "wait 0.5\ncells before.txt\nwait 1\nshot after.png\ncells after.txt\n", 12 * 360000, dir_.string());
    console::Console console(headless);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    headless.WaitUntil(console, 1000 * Ms, console::WaitEnd::AtTime);
    console.PrintText("HI");
    // When the run goes on to its end
    EXPECT_EQ(EndStatus([&] { headless.WaitUntil(console, 5000 * Ms, console::WaitEnd::AtTime); }), 0);
    // Then each capture shows the screen as it was at its own moment
    auto read = [&](const char* name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = read("before.txt");
    const std::string after = read("after.txt");
    EXPECT_EQ(before.substr(0, 41), std::string(40, ' ') + "\n");
    EXPECT_EQ(after.substr(0, 41), "HI" + std::string(38, ' ') + "\n");
    EXPECT_TRUE(fs::exists(dir_ / "after.png"));
    EXPECT_TRUE(headless.OutputsOk());
}

TEST_F(HeadlessCaptures, UnwritableCaptureIsReportedAndTheRunGoesOn) {
    host::headless::HeadlessHost headless =
        MakeHost("cells no/such/dir/x.txt\nwait 1\n", 12 * 360000, dir_.string());
    console::Console console(headless);
    ::testing::internal::CaptureStderr();
    console.PollKey();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(headless.NowNs(), 1 * Ms);
    EXPECT_FALSE(headless.OutputsOk());
    EXPECT_NE(err.find("test.script:1: error: cannot write 'no/such/dir/x.txt': No such file or directory"),
              std::string::npos)
        << err;
}

}  // namespace

namespace {

// What a waiting loop met, and when: each key it took and each new clock reading.
struct LoopEvent {
    std::int64_t atNs = 0;
    std::string what;
    friend bool operator==(const LoopEvent&, const LoopEvent&) = default;
};

enum class LoopShape { PollOnly, ReadingAndPoll, TwoReadingsAndPoll };

struct LoopRun {
    std::vector<LoopEvent> events;
    std::int64_t passes = 0;
    std::int64_t skipped = 0;
    std::int64_t endNs = 0;
};

// A waiting loop of the given shape on the headless host, to the end of the script.
LoopRun RunWaitingLoop(const std::string& scriptText, LoopShape shape, bool skipIdlePasses) {
    host::common::Script script = testsupport::ParsedScript(scriptText);
    host::headless::HeadlessOptions options;
    options.startHundredths = 23 * 360000 + 59 * 6000 + 59 * 100;  // a second before midnight
    options.skipIdlePasses = skipIdlePasses;
    host::headless::HeadlessHost headless(std::move(script), options, gameFiles);
    console::Console console(headless);
    LoopRun run;
    float lastReading = -1;
    auto read = [&] {
        const std::int64_t at = headless.NowNs();
        const float reading = console.ClockSeconds();
        if (reading != lastReading) run.events.push_back({at, "reading " + std::to_string(reading)});
        lastReading = reading;
    };
    const int status = EndStatus([&] {
        console::IdleLoop idle(console);
        for (;;) {
            ++run.passes;
            if (shape != LoopShape::PollOnly) read();
            if (shape == LoopShape::TwoReadingsAndPoll) read();
            const std::int64_t at = headless.NowNs();
            const std::string key = console.PollKey();
            if (!key.empty()) run.events.push_back({at, "key " + key});
            idle.PassDone();
        }
    });
    EXPECT_EQ(status, 0);
    run.skipped = headless.SkippedPasses();
    run.endNs = headless.NowNs();
    return run;
}

TEST(HeadlessIdlePasses, WaitingLoopsMeetEveryKeyAndReadingWhenTheyWouldHaveMadeEveryPass) {
    // Keys at odd moments, a run of keys at once, waits across midnight and
    // across many ticks, a pause of exactly one pass
    const std::string script =
        "wait 0.011\nkey a\nwait 1.3\nkey b\nwait 0.0015\nkey c\nwait 0.25\ntype defg\n"
        "wait 0.002\nkey h\nwait 7.123456789\nkey SHIFT\nwait 0.0545\nkey i\nwait 3\n";
    for (LoopShape shape : {LoopShape::PollOnly, LoopShape::ReadingAndPoll, LoopShape::TwoReadingsAndPoll}) {
        // Given the same script, with every pass made and with idle passes skipped
        const LoopRun made = RunWaitingLoop(script, shape, false);
        const LoopRun skipped = RunWaitingLoop(script, shape, true);
        // Then the loop meets the same keys and readings at the same moments
        EXPECT_EQ(skipped.events, made.events) << "shape " << static_cast<int>(shape);
        EXPECT_EQ(skipped.endNs, made.endNs);
        // While it makes only a small share of the passes
        EXPECT_EQ(made.skipped, 0);
        EXPECT_GT(made.passes, 3000);
        EXPECT_LT(skipped.passes * 5, made.passes) << "shape " << static_cast<int>(shape);
        EXPECT_EQ(skipped.passes + skipped.skipped, made.passes);
    }
}

TEST(HeadlessIdlePasses, APassThatChangesTheScreenIsNotSkipped) {
    // Given a loop that prints its character in the other colour on every pass
    host::headless::HeadlessHost headless(testsupport::ParsedScript("wait 0.2\n"), {}, gameFiles);
    console::Console console(headless);
    console.SetScreenMode(console::ScreenMode::TextMode);
    int passes = 0;
    EXPECT_EQ(EndStatus([&] {
                  console::IdleLoop idle(console);
                  for (;;) {
                      ++passes;
                      console.SetCursor(1, 1);
                      console.SetTextColour(static_cast<float>(1 + passes % 2));
                      console.PrintText("x");
                      console.PollKey();
                      idle.PassDone();
                  }
              }),
              0);
    // Then every pass is made
    EXPECT_EQ(headless.SkippedPasses(), 0);
    EXPECT_EQ(passes, 200);
}

}  // namespace
