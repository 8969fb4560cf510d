// The screen turned into pixels and into cells with colours, as every host
// shows it.

#include "host/common/screen/screen_render.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/test_host.h"

namespace {

using host::common::CellsOf;
using host::common::IndexedScreen;
using host::common::RenderIndexed;
using host::common::Rgb8;
using host::common::ScreenCell;

TEST(ScreenRender, ScalesPaletteLevelsRounded) {
    struct Case {
        console::Rgb6 level;
        Rgb8 colour;
    };
    const Case cases[] = {{{0, 0, 0}, {0, 0, 0}},
                          {{63, 63, 63}, {255, 255, 255}},
                          {{21, 42, 1}, {85, 170, 4}},
                          {{32, 31, 62}, {130, 125, 251}}};
    for (const Case& c : cases) EXPECT_EQ(host::common::ScaledColour(c.level), c.colour);
}

TEST(ScreenRender, ThePictureIsItsIndicesThroughTheCurrentPalette) {
    // Given a picture with two plotted pixels and a changed palette entry
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.PlotPixel(0, 0, 40);
    console.PlotPixel(319, 199, 255);
    console.SetPaletteEntry(40, 63, 0, 21);

    // When it is rendered
    IndexedScreen image;
    RenderIndexed(console, image);
    std::vector<std::uint32_t> argb;
    host::common::IndexedToArgb(image, argb);

    // Then the indices are kept and the colours come through the palette
    ASSERT_EQ(image.widthPx, 320);
    ASSERT_EQ(image.heightPx, 200);
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.pixels, console.Picture());
    EXPECT_EQ(image.palette[40], (Rgb8{255, 0, 85}));
    ASSERT_EQ(argb.size(), image.pixels.size());
    EXPECT_EQ(argb[0], 0xFFFF0055u);
    EXPECT_EQ(argb[1], 0xFF000000u);
}

TEST(ScreenRender, TheTextScreenIsDrawnWithTheTallCharactersInSixteenColours) {
    // Given a blinking bright character in the top left corner of the text screen
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetTextColour(16 + 14);
    console.PrintText("\xdb");  // a full block

    IndexedScreen image;
    RenderIndexed(console, image);

    // Then its 8x16 pixels show colour 14 steady, and the rest is black
    ASSERT_EQ(image.widthPx, 640);
    ASSERT_EQ(image.heightPx, 400);
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[14], (Rgb8{255, 255, 85}));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(y * 640 + x)], x < 8 ? 14 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(image.pixels[static_cast<std::size_t>(16 * 640)], 0);
}

TEST(ScreenRender, PictureCellsAreTheCharactersReadBackInTheirInk) {
    // Given a picture with an "@" in colour 14, a box that matches no glyph and
    // a cell half in colour 3 and half in colour 5
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetCursor(2, 3);
    console.SetTextColour(14);
    console.PrintText("@");
    console.FillBox(0, 0, 3, 3, 9);
    console.FillBox(80, 0, 83, 7, 5);
    console.FillBox(84, 0, 87, 7, 3);

    const host::common::ScreenCells cells = CellsOf(console);

    ASSERT_EQ(cells.columns, 40);
    ASSERT_EQ(cells.rows, 25);
    EXPECT_EQ(cells.At(1, 2), (ScreenCell{'@', 14, 0, false}));
    EXPECT_EQ(cells.At(0, 0), (ScreenCell{32, 9, 0, false}));
    EXPECT_EQ(cells.At(0, 10), (ScreenCell{219, 3, 0, false}));  // a tie goes to the lower index
    EXPECT_EQ(cells.At(24, 39), (ScreenCell{32, 0, 0, false}));
}

TEST(ScreenRender, TextCellsKeepTheirCodeColourAndBlink) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetTextColour(12);
    console.PrintText("A");
    console.SetTextColour(16 + 2);
    console.PrintText("B");

    const host::common::ScreenCells cells = CellsOf(console);

    ASSERT_EQ(cells.columns, 80);
    EXPECT_EQ(cells.At(0, 0), (ScreenCell{'A', 12, 0, false}));
    EXPECT_EQ(cells.At(0, 1), (ScreenCell{'B', 2, 0, true}));
    EXPECT_EQ(cells.At(24, 79).code, 32);
}

}  // namespace
