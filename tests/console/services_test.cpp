// Graphics primitives, the palette, the keyboard buffer, the clock, the random
// generator and the tone queue.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "console/console.h"
#include "support/test_host.h"

namespace {

using console::Console;
using console::ScreenMode;
using Points = std::vector<std::pair<int, int>>;

// The fixture is for tests that draw: each gets a console in picture mode, and Lit turns the
// picture into a list of points to compare with the expected shape. The keyboard test uses it as
// well. The clock, random, tone and waiting tests build their own host and console, because they
// set the host's clock, script its keys or need a fresh pair for each case. Time in them is
// virtual: it is the host's nowNs, moved by the test or by the console's calls, so exact
// comparisons are possible.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() : console(host) { console.SetScreenMode(ScreenMode::PictureMode); }

    // The index is not checked here, so x must be 0 to 319 and y 0 to 199.
    int Pixel(int x, int y) { return console.Picture()[static_cast<std::size_t>(y * 320 + x)]; }
    Points Lit() {
        Points points;
        // Walking x outside and y inside gives the points sorted by x, then y, whatever order they
        // were drawn in. Expected lists must be written in that order.
        for (int x = 0; x < 320; ++x) {
            for (int y = 0; y < 200; ++y) {
                if (Pixel(x, y) != 0) points.emplace_back(x, y);
            }
        }
        return points;
    }

    testsupport::TestHost host;
    Console console;
};

// The step does not come in the middle of the line: from (0, 0) to (10, 1) three pixels are in row
// 0 and eight in row 1. Swapping the ends must not change the pixels, as the second and third
// cases show.
TEST_F(ServicesTest, DrawLineChoosesTheSamePixelsAsTheGame) {
    struct Case { int x1, y1, x2, y2; Points points; };
    const Case cases[] = {
        {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {0, 0, 3, 10, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
        {3, 10, 0, 0, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {3, 10}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (const auto& c : cases) {
        console.ClearScreen();
        console.DrawLine(static_cast<float>(c.x1), static_cast<float>(c.y1), static_cast<float>(c.x2),
                         static_cast<float>(c.y2), 15);
        EXPECT_EQ(Lit(), c.points) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// Parts outside the picture are dropped without an error, whereas a colour outside the range is
// refused. The box from -5 to 1 down keeps rows 0 and 1, which makes 2 * 320 = 640 pixels.
TEST_F(ServicesTest, ShapesAreClippedToThePicture) {
    console.PlotPixel(320, 0, 15);
    console.PlotPixel(-1, 5, 15);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(console.Trap().fileError, 0);
    console.DrawLine(-10, 100, 400, 100, 15);
    EXPECT_EQ(Lit().size(), 320u);
    console.ClearScreen();
    console.FillBox(-5, -5, 1000, 1, 3);
    EXPECT_EQ(Lit().size(), 640u);
}

TEST_F(ServicesTest, BoxesTakeTheirCornersInAnyOrder) {
    console.FillBox(319, 56, 0, 0, 7);
    const Points forward = Lit();
    console.ClearScreen();
    console.FillBox(0, 0, 319, 56, 7);
    EXPECT_EQ(Lit(), forward);
    // Both corners belong to the box, so rows 0 to 56 are 57 rows.
    EXPECT_EQ(forward.size(), 320u * 57u);

    console.ClearScreen();
    // The box is 209 - 110 + 1 = 100 pixels wide and 32 - 22 + 1 = 11 high. Corner pixels count
    // towards a row and a column.
    console.DrawBox(110, 22, 209, 32, 8);
    int row22 = 0, row32 = 0, col110 = 0, col209 = 0;
    for (const auto& [x, y] : Lit()) {
        row22 += y == 22;
        row32 += y == 32;
        col110 += x == 110;
        col209 += x == 209;
    }
    EXPECT_EQ(row22, 100);
    EXPECT_EQ(row32, 100);
    EXPECT_EQ(col110, 11);
    EXPECT_EQ(col209, 11);
}

// A bad colour refuses the whole shape, so no pixel of it may appear.
TEST_F(ServicesTest, ColourOutsideTheRangeFailsAndDrawsNothing) {
    console.PlotPixel(5, 5, 256);
    console.DrawLine(0, 0, 5, 5, -1);
    console.FillBox(0, 0, 5, 5, 300);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall);
}

TEST_F(ServicesTest, PaletteChangesShowAtOnceAndTheDefaultComesBack) {
    console.SetPaletteEntry(15, 0, 0, 0);
    EXPECT_EQ(console.CurrentPalette()[15], (console::Rgb6{0, 0, 0}));
    console.RestoreDefaultPalette();
    EXPECT_EQ(console.CurrentPalette()[15], (console::Rgb6{63, 63, 63}));
    const auto& palette = console::DefaultPalette();
    EXPECT_EQ(palette[8], (console::Rgb6{21, 21, 21}));
    EXPECT_EQ(palette[31], (console::Rgb6{63, 63, 63}));
    EXPECT_EQ(palette[24], (console::Rgb6{28, 28, 28}));
    EXPECT_EQ(palette[50], (console::Rgb6{0, 63, 31}));
    EXPECT_EQ(palette[255], (console::Rgb6{0, 0, 0}));
}

TEST_F(ServicesTest, KeysComeOutOldestFirst) {
    EXPECT_EQ(console.PollKey(), "");
    console.TypeKey("\x1b");
    console.TypeKey("\r");
    console.TypeKey("w");
    // The length is given because the text starts with a zero byte; built from a plain C string it
    // would be empty. Such a key is a single entry of two bytes and comes out in one PollKey.
    console.TypeKey(std::string("\0H", 2));
    EXPECT_EQ(console.PollKey(), "\x1b");
    EXPECT_EQ(console.PollKey(), "\r");
    EXPECT_EQ(console.PollKey(), "w");
    const std::string up = console.PollKey();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[1], 72);
}

// The buffer holds 15 keys, and when it is full the new key is lost, not the oldest. Of a to t, a
// to o remain; the five extra polls add nothing.
TEST(KeyboardBuffer, DropsKeysTypedWhenFull) {
    testsupport::TestHost host;
    Console console(host);
    for (int i = 0; i < 20; ++i) console.TypeKey(std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(console.KeysWaiting(), 15u);
    std::string taken;
    for (int i = 0; i < 20; ++i) taken += console.PollKey();
    EXPECT_EQ(taken, "abcdefghijklmno");
}

TEST(Clock, FirstReadingIsTheStartAndMovesInTimerTicks) {
    testsupport::TestHost host;
    host.startHundredths = 12 * 360000;  // 12:00:00.00
    Console console(host);
    EXPECT_FLOAT_EQ(console.ClockSeconds(), 43200.0f);
    // Readings a few ms apart stay equal until the next tick (about 54.9 ms)
    EXPECT_FLOAT_EQ(console.ClockSeconds(), 43200.0f);
    host.nowNs = 54'000'000;
    EXPECT_FLOAT_EQ(console.ClockSeconds(), 43200.0f);
    // A tick is 65536 / 1193182 seconds, about 54.9 ms, so 54 ms is still before the first one and
    // 55 ms after it. The reading is cut to whole hundredths: 5.49 becomes 5, and two ticks,
    // 10.98, become 10.
    host.nowNs = 55'000'000;
    EXPECT_FLOAT_EQ(console.ClockSeconds(), 43200.05f);
    host.nowNs = 110'000'000;
    EXPECT_FLOAT_EQ(console.ClockSeconds(), 43200.10f);
    // Every reading moves the virtual clock on by 1 ms
    EXPECT_EQ(host.nowNs, 111'000'000);
}

TEST(Clock, WrapsToZeroAtMidnight) {
    testsupport::TestHost host;
    host.startHundredths = 8640000 - 3;  // 23:59:59.97
    Console console(host);
    // Near 86400 neighbouring floats are 1/128 second apart, so hundredths cannot be held exactly
    // and the check needs a tolerance.
    EXPECT_NEAR(console.ClockSeconds(), 86399.97f, 0.01f);
    // One tick has passed by 60 ms and adds 5 hundredths. From 3 before midnight that gives
    // 8640002, which wraps to 2, or 0.02 seconds.
    host.nowNs = 60'000'000;
    EXPECT_LT(console.ClockSeconds(), 1.0f);
}

TEST(Random, FirstValueWithoutSeedingIsKnown) {
    testsupport::TestHost host;
    Console console(host);
    // The value is a whole number over 2 to the 24th, which a float holds exactly, so plain
    // equality is right.
    EXPECT_EQ(console.RandomUnit(), 11837123.0f / 16777216.0f);
}

TEST(Random, SeedTakesTheHighWordsOfTheDouble) {
    testsupport::TestHost host;
    Console console(host);
    // 43200 as a double is 0x40E5180000000000: words 3 and 2 are 0x40E5 and 0x1800
    console.SeedRandom(static_cast<double>(43200.0f));
    // 0x40E5 ^ 0x1800 is 0x58E5, which fills the upper 16 bits. The low byte of 327680 is 0, so
    // the state is 0x58E500.
    EXPECT_EQ(console.RandomState(), ((0x40E5u ^ 0x1800u) << 8) | (327680u & 0xFFu));
    // The low byte drawn before is kept
    console.RandomUnit();
    const auto lowByte = console.RandomState() & 0xFFu;
    // Seeding replaces only the bits above the low byte. The same seed can therefore start a
    // different sequence after other draws.
    console.SeedRandom(static_cast<double>(43200.0f));
    EXPECT_EQ(console.RandomState() & 0xFFu, lowByte);
}

TEST(Random, ValuesStayBelowOne) {
    testsupport::TestHost host;
    Console console(host);
    std::set<int> colours, quarters;
    for (int i = 0; i < 100000; ++i) {
        const float u = console.RandomUnit();
        ASSERT_LT(u, 1.0f);
        ASSERT_GE(u, 0.0f);
        colours.insert(static_cast<int>(std::floor(u * 16 + 32)));
        quarters.insert(static_cast<int>(std::floor(u * 4)));
    }
    // The sets are ordered, so their ends are the lowest and highest results. Both limits must be
    // reached and not passed.
    EXPECT_EQ(*colours.begin(), 32);
    EXPECT_EQ(*colours.rbegin(), 47);
    EXPECT_EQ(quarters, (std::set<int>{0, 1, 2, 3}));
}

// Each tick of length becomes 33 counts of 2048 timer steps, so one tick sounds for about 56.6 ms,
// slightly longer than a clock tick.
TEST(Tones, LengthsAreInTimerCounts) {
    struct Case { float ticks; int counts; };
    for (const Case c : {Case{1, 33}, Case{2, 66}, Case{4, 132}}) {
        testsupport::TestHost host;
        Console console(host);
        console.PlayTone(800, c.ticks);
        ASSERT_EQ(host.tones.size(), 1u);
        // The expected length multiplies before it divides, in 64 bits, so the fraction is cut
        // once, at the end.
        EXPECT_EQ(host.tones[0].lengthNs, c.counts * 2048LL * 1000000000LL / 1193182LL) << c.ticks;
        EXPECT_EQ(host.tones[0].frequencyHz, 800);
    }
}

TEST(Tones, NextToneWaitsUntilThePreviousIsNearlyOver) {
    testsupport::TestHost host;
    Console console(host);
    console.PlayTone(800, 2);
    EXPECT_EQ(host.nowNs, 0);  // the first call returns at once
    // Only this second call has to wait, because a tone is already sounding; the wait shows as
    // movement of the virtual clock.
    console.PlayTone(1200, 2);
    // the second returns one count before the first ends: 65 counts, about 111.6 ms
    EXPECT_EQ(host.nowNs, 66 * 2048LL * 1000000000LL / 1193182LL - 2048LL * 1000000000LL / 1193182LL);
    ASSERT_EQ(host.tones.size(), 2u);
    // and follows it without a gap
    EXPECT_EQ(host.tones[1].startNs, host.tones[0].startNs + host.tones[0].lengthNs);
}

TEST(Tones, BadArgumentsFailWithIllegalFunctionCall) {
    struct Case { float frequency, ticks; };
    for (const Case c : {Case{800, -1}, Case{800, 65536}, Case{36, 1}, Case{1, 1}, Case{32768, 1}}) {
        // A new host for each case means that an empty tone list and the error code belong to that
        // case alone.
        testsupport::TestHost host;
        Console console(host);
        console.PlayTone(c.frequency, c.ticks);
        EXPECT_EQ(console.Trap().fileError, console::IllegalFunctionCall) << c.frequency << " " << c.ticks;
        EXPECT_TRUE(host.tones.empty());
    }
    testsupport::TestHost host;
    Console console(host);
    // Frequency 0 is accepted although 1 and 36 are refused. The pause takes its place in the
    // queue like a tone.
    console.PlayTone(0, 1);  // a silent pause of one tick
    ASSERT_EQ(host.tones.size(), 1u);
    EXPECT_EQ(host.tones[0].frequencyHz, 0);
    EXPECT_EQ(console.Trap().fileError, 0);
}

TEST(WaitSecondsOrKey, EndsAtTheTimeOrAtAKeyThatStaysInTheBuffer) {
    {
        testsupport::TestHost host;
        Console console(host);
        // The wait is counted in whole ticks: 36 of them last about 1977 ms, a little less than
        // the two seconds asked for.
        console.WaitSecondsOrKey(2);
        // 2 seconds are 36 clock ticks
        EXPECT_EQ(host.nowNs, 36LL * 65536LL * 1000000000LL / 1193182LL);
    }
    {
        testsupport::TestHost host;
        Console console(host);
        host.TypeAt(0.5, "x");
        console.WaitSecondsOrKey(2);
        // A key ends the wait at the moment it arrives, not at the next tick.
        EXPECT_EQ(host.nowNs, 500'000'000);
        EXPECT_EQ(console.PollKey(), "x");
    }
    {
        // a key already waiting does not end the wait; a Shift press does
        testsupport::TestHost host;
        Console console(host);
        console.TypeKey("y");
        host.TypeAt(0.25, "");
        console.WaitSecondsOrKey(2);
        EXPECT_EQ(host.nowNs, 250'000'000);
        // The wait takes nothing out of the buffer, so the key typed before it is still there to
        // be polled.
        EXPECT_EQ(console.PollKey(), "y");
        EXPECT_EQ(console.PollKey(), "");
    }
}

}  // namespace
