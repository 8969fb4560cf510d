// The shared text routines: centring, cleared rows, pauses and the wipe.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "text/text_helpers.h"
#include "support/test_host.h"

namespace {

using console::Console;

// Runs the text routines on a real Console over a TestHost, so pauses and wipes pass in virtual
// time and take exact, repeatable amounts of it. The fixture puts the console in picture mode
// before each test. A test then calls a routine and reads the result back: cells and cursor from
// the console, elapsed time from host.nowNs. Keys are scheduled on the host beforehand and arrive
// while a routine waits.
class TextHelpersTest : public ::testing::Test {
protected:
    TextHelpersTest() : console(host) { console.SetScreenMode(console::ScreenMode::PictureMode); }
    // Declared before the console, which is built on it and so must be constructed after it.
    testsupport::TestHost host;
    Console console;
};

TEST_F(TextHelpersTest, PrintCenteredPutsTheOddBlankOnTheRight) {
    struct Case { int length; int column; };
    // The column is (40 - length) / 2 + 1, rounded down: 7 letters leave 33 blanks, 16 on the left
    // and 17 on the right, so they start at column 17, as 8 letters do.
    for (const Case c : {Case{35, 3}, Case{32, 5}, Case{8, 17}, Case{7, 17}, Case{38, 2}, Case{39, 1},
                         Case{40, 1}, Case{1, 20}, Case{0, 21}}) {
        console.ClearScreen();
        text::PrintCentered(console, 5, 12, std::string(static_cast<std::size_t>(c.length), 'x'));
        EXPECT_EQ(console.CursorColumn(), c.column + c.length) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(console.CellChar(5, c.column), 'x') << c.length;
        }
        if (c.column > 1) {
            EXPECT_EQ(console.CellChar(5, c.column - 1), ' ') << c.length;
        }
        EXPECT_EQ(console.TextColour(), 12);
    }
}

TEST_F(TextHelpersTest, ClearRowsBlanksTheBandOnly) {
    for (int r = 1; r <= 25; ++r) {
        console.SetCursor(static_cast<float>(r), 1);
        console.PrintText(std::string(40, '#'));
    }
    text::ClearRows(console, 9, 9);
    text::ClearRows(console, 15, 21);
    // A band whose last row comes before its first is empty, so rows 4 and 5 must keep their '#'.
    text::ClearRows(console, 5, 4);  // nothing
    for (int r = 1; r <= 25; ++r) {
        const bool cleared = r == 9 || (r >= 15 && r <= 21);
        EXPECT_EQ(console.CellChar(r, 1), cleared ? ' ' : '#') << r;
        EXPECT_EQ(console.CellChar(r, 40), cleared ? ' ' : '#') << r;
    }
}

TEST_F(TextHelpersTest, PauseEndsAtItsTimeOrAtSpaceAndEatsOtherKeys) {
    text::Pause(console, 0);
    EXPECT_LT(host.nowNs, 5'000'000);

    host.nowNs = 0;
    host.TypeAt(0.1, "x");
    text::Pause(console, 1);
    EXPECT_GE(host.nowNs, 950'000'000);
    EXPECT_EQ(console.PollKey(), "");  // the x was used up

    const auto start = host.nowNs;
    // TypeAt counts from the clock's zero, not from now, hence the added start.
    host.TypeAt(static_cast<double>(start) / 1e9 + 0.2, " ");
    text::Pause(console, 2);
    EXPECT_LT(host.nowNs - start, 250'000'000);
}

TEST_F(TextHelpersTest, PauseOfTwoHundredthsEndsAtTheNextClockStep) {
    text::Pause(console, 0.02f);
    // the clock moves in steps of about 54.9 ms
    EXPECT_GE(host.nowNs, 54'000'000);
    EXPECT_LT(host.nowNs, 60'000'000);
}

TEST_F(TextHelpersTest, PauseAcrossMidnightStillEnds) {
    // A day has 8640000 hundredths, so midnight falls 0.2 s into the one-second pause.
    host.startHundredths = 8640000 - 20;  // 23:59:59.80
    text::Pause(console, 1);
    EXPECT_GE(host.nowNs, 950'000'000);
    EXPECT_LT(host.nowNs, 1'200'000'000);
}

TEST_F(TextHelpersTest, WipeOfTheMapAreaSparesTheStatusRows) {
    for (int r = 1; r <= 25; ++r) {
        console.SetCursor(static_cast<float>(r), 1);
        console.PrintText(std::string(40, '#'));
    }
    text::WipeScreen(console, 0, 175);
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(console.CellChar(r, 20), r <= 22 ? ' ' : '#') << r;
    }
    // 134 pauses of one clock step each
    EXPECT_GT(host.nowNs, 134LL * 54'000'000);
    EXPECT_LT(host.nowNs, 134LL * 56'000'000);
}

}  // namespace
