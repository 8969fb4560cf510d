// The turn loop repaints the status lines on every pass, so the console paints
// a cell eight pixels at a time and prints whole numbers without printf. These
// tests hold those quick ways to exactly what the slow ones gave: every glyph
// in every colour pixel for pixel, a repaint of the same cell changing nothing,
// and every whole number with all its digits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "support/test_host.h"

namespace {

// The pixel the font gives for a cell showing `code`: the colour on ink, 0 elsewhere.
std::uint8_t FontPixel(int code, int xPx, int yPx, int colour) {
    const std::uint8_t row = console::Font8x8()[static_cast<std::size_t>(code * 8 + yPx)];
    return (row & (0x80 >> xPx)) != 0 ? static_cast<std::uint8_t>(colour) : 0;
}

TEST(CellPainting, PaintsEveryGlyphInEveryColourPixelForPixel) {
    for (int colour : {1, 7, 15, 32, 200, 255}) {
        // Given the picture, full of another colour
        testsupport::TestHost host;
        console::Console console(host);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.FillBox(0, 0, 319, 199, 99);
        // When every character is printed in this colour, one to a cell
        console.SetTextColour(static_cast<float>(colour));
        for (int code = 0; code < 256; ++code) {
            console.SetCursor(static_cast<float>(1 + code / 40), static_cast<float>(1 + code % 40));
            console.PrintText(std::string(1, static_cast<char>(code)));
        }
        // Then each cell holds exactly its glyph's pixels
        for (int code = 0; code < 256; ++code) {
            const int x0 = (code % 40) * 8;
            const int y0 = (code / 40) * 8;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(console.Picture()[static_cast<std::size_t>((y0 + y) * 320 + x0 + x)],
                              FontPixel(code, x, y, colour))
                        << "code " << code << " colour " << colour << " pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(CellPainting, RepaintingACellWithWhatItShowsChangesNothing) {
    // Given a status line printed once
    testsupport::TestHost host;
    console::Console console(host);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetCursor(24, 3);
    console.SetTextColour(15);
    console.PrintText("LIVES:  3");
    const std::uint64_t printed = console.ScreenVersion();
    // When it is printed again just so
    console.SetCursor(24, 3);
    console.PrintText("LIVES:  3");
    // Then the screen has not changed; in another colour it has
    EXPECT_EQ(console.ScreenVersion(), printed);
    console.SetCursor(24, 3);
    console.SetTextColour(14);
    console.PrintText("LIVES:  3");
    EXPECT_GT(console.ScreenVersion(), printed);
}

std::string PrintfDigits(double magnitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", magnitude);
    return text;
}

TEST(StatusNumbers, WholeNumbersShowAllTheirDigits) {
    const float values[] = {
        0.0f,  1.0f,  7.0f,    120.0f, 99999.0f, 100000.0f, 16777216.0f, 2147483648.0f, 999999986991104.0f,
        1e15f, 1e16f, 1.5e30f, 3.4e38f};
    for (float value : values) {
        // Given a whole number, and its negative
        for (float v : {value, -value}) {
            // When the game writes it as a text
            const std::string text = console::Console::NumberText(v);
            // Then it is the sign's place and every digit, as printf writes them
            const std::string expected =
                (v < 0 ? '-' : ' ') + PrintfDigits(std::fabs(static_cast<double>(v)));
            EXPECT_EQ(text, expected) << "value " << v;
        }
    }
}

TEST(StatusNumbers, FormattedFieldsShowAllTheirDigits) {
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {{0, "    0"},
                          {42, "   42"},
                          {99999, "99999"},
                          {100000, "%100000"},
                          {-5, "   -5"},
                          {2.5f, "    3"},
                          {1e15f, "%999999986991104"},
                          {1e16f, "%10000000272564224"}};
    for (const Case& c : cases) {
        // Given the text screen
        testsupport::TestHost host;
        console::Console console(host);
        console.SetScreenMode(console::ScreenMode::TextMode);
        // When a value is printed in a field of five places
        console.SetCursor(1, 1);
        console.PrintFormatted("#####", {c.value}, console::LineEnd::No);
        // Then the field shows it right-aligned, or with a percent sign when too wide
        std::string shown;
        for (std::size_t i = 0; i < std::string(c.shown).size(); ++i) {
            shown += static_cast<char>(console.TextCells()[i].code);
        }
        EXPECT_EQ(shown, c.shown) << "value " << c.value;
    }
}

}  // namespace
