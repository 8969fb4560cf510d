// Captures of the screen: the cells as text and the picture as a PNG file.

#include "host/common/screen/screen_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/png_read.h"
#include "support/test_files.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Characters (not bytes) of a UTF-8 text.
std::size_t Utf8Length(const std::string& text) {
    std::size_t length = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) != 0x80) ++length;
    }
    return length;
}

std::string TempPath(const std::string& name) {
    return (fs::temp_directory_path() / ("vormlin-" + std::to_string(::getpid()) + "-" + name)).string();
}

TEST(Cp437, DecodesTheWholeCodePage) {
    struct Case {
        unsigned char code;
        const char* text;
    };
    const Case cases[] = {
        {0, " "},   {1, "☺"},   {2, "☻"},   {3, "♥"},   {7, "•"},   {13, "♪"},  {15, "☼"},  {16, "►"},
        {19, "‼"},  {24, "↑"},  {27, "←"},  {30, "▲"},  {31, "▼"},  {32, " "},  {'#', "#"}, {'~', "~"},
        {127, "⌂"}, {128, "Ç"}, {129, "ü"}, {158, "₧"}, {176, "░"}, {179, "│"}, {196, "─"}, {201, "╔"},
        {205, "═"}, {219, "█"}, {224, "α"}, {225, "ß"}, {227, "π"}, {230, "µ"}, {236, "∞"}, {249, "∙"},
        {250, "·"}, {253, "²"}, {254, "■"}, {255, " "},
    };
    for (const Case& c : cases) EXPECT_EQ(host::common::Cp437ToUtf8(c.code), c.text) << int(c.code);
    // Every code is exactly one character
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(Utf8Length(host::common::Cp437ToUtf8(static_cast<unsigned char>(code))), 1u) << code;
    }
}

TEST(ScreenCells, PictureShowsFortyCellsARowAsTheyReadBack) {
    // Given a picture with text in several colours, a graphic character and a
    // cell spoilt by one extra pixel
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetCursor(1, 1);
    console.SetTextColour(8);
    console.PrintText("#~D");
    console.SetTextColour(40);
    console.PrintText(std::string("\x01\xc9\xcd", 3));
    console.SetCursor(25, 40);
    console.PrintText("@");
    console.SetCursor(2, 1);
    console.PrintText("#");
    console.PlotPixel(7, 15, 3);
    // When the cells are captured
    const std::vector<std::string> lines = Lines(host::common::ScreenCellsText(console));
    // Then there are 25 lines of 40 characters, decoded from code page 437
    ASSERT_EQ(lines.size(), 25u);
    for (const auto& line : lines) EXPECT_EQ(Utf8Length(line), 40u);
    EXPECT_EQ(lines[0], "#~D☺╔═" + std::string(34, ' '));
    EXPECT_EQ(lines[1], std::string(40, ' '));  // no glyph has that pattern
    EXPECT_EQ(lines[24], std::string(39, ' ') + "@");
}

TEST(ScreenCells, TextScreenShowsEightyCellsARow) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::TextMode);
    console.PrintLine("LEVEL INDEX FILE NOT FOUND!");
    console.PrintText(std::string("\xb0\x7f", 2));
    const std::vector<std::string> lines = Lines(host::common::ScreenCellsText(console));
    ASSERT_EQ(lines.size(), 25u);
    for (const auto& line : lines) EXPECT_EQ(Utf8Length(line), 80u);
    EXPECT_EQ(lines[0], "LEVEL INDEX FILE NOT FOUND!" + std::string(53, ' '));
    EXPECT_EQ(lines[1], "░⌂" + std::string(78, ' '));
}

TEST(ScreenPng, PictureIsIndexedWithTheCurrentPalette) {
    // Given a picture with a few pixels and two changed palette entries
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.PlotPixel(0, 0, 15);
    console.PlotPixel(319, 199, 40);
    console.PlotPixel(100, 50, 200);
    console.SetPaletteEntry(200, 1, 32, 62);
    console.SetPaletteEntry(15, 0, 0, 0);
    const std::string path = TempPath("picture.png");
    // When it is written as a PNG
    ASSERT_TRUE(host::common::WriteScreenPng(console, path).Ok());
    const testsupport::PngImage image = testsupport::ReadPng(path);
    fs::remove(path);
    // Then it is an 8-bit indexed 320x200 image of the palette indices
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.widthPx, 320);
    EXPECT_EQ(image.heightPx, 200);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_TRUE(image.indexed());
    EXPECT_EQ(image.At(0, 0), 15);
    EXPECT_EQ(image.At(319, 199), 40);
    EXPECT_EQ(image.At(100, 50), 200);
    EXPECT_EQ(image.At(1, 0), 0);
    // And its palette is the current one, levels scaled by 255/63 and rounded
    ASSERT_EQ(image.palette.size(), 256u);
    EXPECT_EQ(image.palette[200], (testsupport::PngColour{4, 130, 251}));
    EXPECT_EQ(image.palette[15], (testsupport::PngColour{0, 0, 0}));
    EXPECT_EQ(image.palette[8], (testsupport::PngColour{85, 85, 85}));
    EXPECT_EQ(image.palette[40], (testsupport::PngColour{255, 0, 0}));
    EXPECT_EQ(image.palette[1], (testsupport::PngColour{0, 0, 170}));
}

TEST(ScreenPng, TextScreenIs640x400InTheSixteenTextColours) {
    // Given an "A" in yellow at row 1, column 1 and a block in blue at row 25, column 80
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetTextColour(14);
    console.PrintText("A");
    console.SetCursor(25, 80);
    console.SetTextColour(1);
    console.PrintText("\xdb");
    const std::string path = TempPath("text.png");
    ASSERT_TRUE(host::common::WriteScreenPng(console, path).Ok());
    const testsupport::PngImage image = testsupport::ReadPng(path);
    fs::remove(path);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.widthPx, 640);
    EXPECT_EQ(image.heightPx, 400);
    EXPECT_TRUE(image.indexed());
    ASSERT_EQ(image.palette.size(), 16u);
    EXPECT_EQ(image.palette[14], (testsupport::PngColour{255, 255, 85}));
    EXPECT_EQ(image.palette[6], (testsupport::PngColour{170, 85, 0}));
    // Then the cells are drawn with the 8x16 glyphs in their colours on black
    const auto& font = console::Font8x16();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool ink =
                (font[static_cast<std::size_t>('A') * 16 + static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
            EXPECT_EQ(image.At(x, y), ink ? 14 : 0) << x << "," << y;
            EXPECT_EQ(image.At(632 + x, 384 + y), 1) << x << "," << y;
        }
    }
    EXPECT_EQ(image.At(8, 0), 0);
}

TEST(ScreenPng, WideModeIsABlankTextScreen) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.PrintText("X");
    console.SetScreenMode(console::ScreenMode::WideMode);
    const std::string path = TempPath("wide.png");
    ASSERT_TRUE(host::common::WriteScreenPng(console, path).Ok());
    const testsupport::PngImage image = testsupport::ReadPng(path);
    fs::remove(path);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.widthPx, 640);
    EXPECT_EQ(image.heightPx, 400);
    for (std::uint8_t index : image.indices) ASSERT_EQ(index, 0);
}

TEST(ScreenPng, AnUnwritablePathFailsWithTheSystemsReason) {
    testsupport::TestHost testHost;
    console::Console console(testHost);
    const host::common::Result written = host::common::WriteScreenPng(console, "/nonexistent/vormlin/shot.png");
    EXPECT_FALSE(written.Ok());
    EXPECT_EQ(written.SystemError(), ENOENT);
    EXPECT_EQ(written.Text(), std::string("cannot write '/nonexistent/vormlin/shot.png': ") + std::strerror(ENOENT));
}

TEST(ScreenPng, AScreenshotIsANewFileNeverWrittenThroughALink) {
    // Given a free name, a name taken by a file, and names taken by links, one
    // of them leading nowhere
    testsupport::TestHost testHost;
    console::Console console(testHost);
    const fs::path dir = TempPath("new-shots");
    fs::remove_all(dir);
    fs::create_directories(dir);
    testsupport::WriteFile(dir / "taken.png", "kept");
    testsupport::WriteFile(dir / "target.txt", "kept too");
    fs::create_symlink(dir / "target.txt", dir / "link.png");
    fs::create_symlink(dir / "nowhere.txt", dir / "dangling.png");
    struct Case {
        const char* name;
        bool made;
        int systemError;
    };
    const Case cases[] = {
        {"free.png", true, 0},
        {"taken.png", false, EEXIST},
        {"link.png", false, EEXIST},
        {"dangling.png", false, EEXIST},
    };
    for (const Case& c : cases) {
        const host::common::Result made = host::common::CreateScreenPng(console, (dir / c.name).string());
        EXPECT_EQ(made.Ok(), c.made) << c.name;
        EXPECT_EQ(made.SystemError(), c.systemError) << c.name;
    }
    // Then only the free name got a picture, and nothing a link leads to was touched
    EXPECT_TRUE(testsupport::ReadPng((dir / "free.png").string()).ok);
    EXPECT_EQ(testsupport::ReadFile(dir / "taken.png"), "kept");
    EXPECT_EQ(testsupport::ReadFile(dir / "target.txt"), "kept too");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere.txt")));
    const host::common::Result failed =
        host::common::CreateScreenPng(console, "/nonexistent/vormlin/shot.png");
    EXPECT_EQ(failed.Text(),
              std::string("cannot write '/nonexistent/vormlin/shot.png': ") + std::strerror(ENOENT));
    fs::remove_all(dir);
}

TEST(ScreenPng, AScreenshotRecordsTheShapeOfItsPixelsAndAShotDoesNot) {
    // Given a picture and the text screen
    testsupport::TestHost testHost;
    console::Console console(testHost);
    using host::common::PixelAspect;
    struct Case {
        console::ScreenMode mode;
        PixelAspect aspect;
        bool recorded;
        std::uint32_t acrossPerUnit;
        std::uint32_t downPerUnit;
    };
    // At 4:3 a pixel is 5 wide and 6 high: 6 of them go across a unit, 5 down it.
    const Case cases[] = {
        {console::ScreenMode::PictureMode, PixelAspect::FourByThree, true, 6, 5},
        {console::ScreenMode::TextMode, PixelAspect::FourByThree, true, 6, 5},
        {console::ScreenMode::PictureMode, PixelAspect::Square, true, 1, 1},
        {console::ScreenMode::PictureMode, PixelAspect::Unrecorded, false, 0, 0},
    };
    const fs::path dir = TempPath("aspect-shots");
    fs::remove_all(dir);
    fs::create_directories(dir);
    int number = 0;
    for (const Case& c : cases) {
        console.SetScreenMode(c.mode);
        const std::string path = (dir / (std::to_string(++number) + ".png")).string();
        // When it is saved as a screenshot
        ASSERT_TRUE(host::common::CreateScreenPng(console, path, c.aspect).Ok());
        const testsupport::PngImage image = testsupport::ReadPng(path);
        // Then the pHYs chunk gives the pixels' shape, with no unit
        ASSERT_TRUE(image.ok) << image.error;
        EXPECT_TRUE(image.indexed());
        EXPECT_EQ(image.hasPhys, c.recorded) << number;
        if (c.recorded) {
            EXPECT_EQ(image.physX, c.acrossPerUnit) << number;
            EXPECT_EQ(image.physY, c.downPerUnit) << number;
            EXPECT_EQ(image.physUnit, PNG_RESOLUTION_UNKNOWN) << number;
        }
    }
    // And a headless shot has none
    console.SetScreenMode(console::ScreenMode::PictureMode);
    const std::string shot = (dir / "shot.png").string();
    ASSERT_TRUE(host::common::WriteScreenPng(console, shot).Ok());
    EXPECT_FALSE(testsupport::ReadPng(shot).hasPhys);
    fs::remove_all(dir);
}

TEST(ScreenPng, TheUpscaledCopyIsTruecolourInTheFourByThreeShape) {
    // Given a picture whose top left pixel is white and whose second row is red
    testsupport::TestHost testHost;
    console::Console console(testHost);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.SetPaletteEntry(0, 0, 0, 0);
    console.SetPaletteEntry(1, 63, 63, 63);
    console.SetPaletteEntry(2, 63, 0, 0);
    console.PlotPixel(0, 0, 1);
    for (int x = 0; x < 320; ++x) console.PlotPixel(x, 1, 2);
    const std::string path = TempPath("upscaled.png");
    fs::remove(path);
    // When the copy is made at 1280x960
    ASSERT_TRUE(host::common::CreateUpscaledScreenPng(console, path, host::common::UpscaledWidthPx,
                                                      host::common::UpscaledHeightPx)
                    .Ok());
    const testsupport::PngImage image = testsupport::ReadPng(path);
    fs::remove(path);
    // Then it is an RGB image of that size, each screen pixel 4 wide and 4.8 high
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.widthPx, 1280);
    EXPECT_EQ(image.heightPx, 960);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
    using testsupport::PngColour;
    const PngColour white{255, 255, 255};
    const PngColour red{255, 0, 0};
    const PngColour black{0, 0, 0};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image.ColourAt(x, y), white) << x << "," << y;
        EXPECT_EQ(image.ColourAt(4, y), black) << y;
    }
    // And a row shared by two screen rows mixes them as much as it covers each
    EXPECT_EQ(image.ColourAt(0, 4), (PngColour{255, 204, 204}));
    EXPECT_EQ(image.ColourAt(8, 4), (PngColour{51, 0, 0}));
    for (int y = 5; y < 9; ++y) EXPECT_EQ(image.ColourAt(8, y), red) << y;
    EXPECT_EQ(image.ColourAt(8, 9), (PngColour{153, 0, 0}));
    EXPECT_EQ(image.ColourAt(8, 10), black);
}

}  // namespace
