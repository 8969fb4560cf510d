// The logo: reading the picture file from start to end, damaged files included, and
// the whole showing of it (hold, wipe, cleared screen, default palette).

#include "frontend/logo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_files.h"
#include "host/common/system/posix_game_files.h"
#include "play/game.h"
#include "support/test_host.h"

namespace {

using frontend::LogoRead;

// ---- building logo files

void PutLittleEndian32(std::string& bytes, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The palette bytes of entry i in the test files: blue, green, red, spare.
int TestBlue(int i) { return i; }
int TestGreen(int i) { return 255 - i; }
int TestRed(int i) { return (i * 7 + 3) & 0xFF; }

console::Rgb6 Levels(int red, int green, int blue) {
    return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue)};
}
// What the palette entry i of the test files becomes: each level divided by 4.
console::Rgb6 TestEntry(int i) { return Levels(TestRed(i) / 4, TestGreen(i) / 4, TestBlue(i) / 4); }

// A logo file: the 1078-byte header block with the given width and height and
// the test palette, then `pixels`. The parts of the header the game does not
// look at hold nonsense on purpose.
std::string LogoFile(std::int32_t width, std::int32_t height, const std::string& pixels) {
    std::string bytes(frontend::LogoHeaderSize, '\x55');
    PutLittleEndian32(bytes, 18, width);
    PutLittleEndian32(bytes, 22, height);
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<std::size_t>(54 + 4 * i);
        bytes[at] = static_cast<char>(TestBlue(i));
        bytes[at + 1] = static_cast<char>(TestGreen(i));
        bytes[at + 2] = static_cast<char>(TestRed(i));
        bytes[at + 3] = '\x7F';
    }
    return bytes + pixels;
}

// The pixel bytes of a picture, bottom row first, each `width` bytes, from a
// colour rule over (x, y).
std::string Rows(int width, int height, const std::function<int(int, int)>& colour) {
    std::string bytes;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) bytes += static_cast<char>(colour(x, y));
    }
    return bytes;
}

// ---- a canvas that remembers what the reader handed it, in order

struct CanvasEvent {
    enum class Kind { Palette, Pixel };
    Kind kind = Kind::Palette;
    int a = 0, b = 0, c = 0, d = 0;  // index, red, green, blue / x, y, colour
    friend bool operator==(const CanvasEvent&, const CanvasEvent&) = default;
};

class RecordingCanvas : public frontend::LogoCanvas {
public:
    std::vector<CanvasEvent> events;
    void SetPaletteEntry(int index, int red, int green, int blue) override {
        events.push_back({CanvasEvent::Kind::Palette, index, red, green, blue});
    }
    void PlotPixel(int xPx, int yPx, int colour) override {
        events.push_back({CanvasEvent::Kind::Pixel, xPx, yPx, colour, 0});
    }
    std::size_t Count(CanvasEvent::Kind kind) const {
        std::size_t n = 0;
        for (const auto& e : events) n += e.kind == kind ? 1 : 0;
        return n;
    }
};

LogoRead ReadFrom(const std::string& bytes, RecordingCanvas& canvas) {
    console::TextInput in(bytes);
    return frontend::ReadLogoPicture(in, canvas);
}

// ---- the reader

TEST(LogoReader, LoadsTheWholePaletteInIndexOrderBeforeAnyPixel) {
    // Given a small picture
    RecordingCanvas canvas;
    // When it is read
    const LogoRead read = ReadFrom(LogoFile(2, 2, "abcd"), canvas);
    // Then the first 256 things done are the palette entries 0-255, levels / 4
    EXPECT_EQ(read, LogoRead::Whole);
    ASSERT_EQ(canvas.events.size(), 256u + 4u);
    for (int i = 0; i < 256; ++i) {
        const CanvasEvent expected{CanvasEvent::Kind::Palette, i, TestRed(i) / 4, TestGreen(i) / 4,
                                   TestBlue(i) / 4};
        EXPECT_EQ(canvas.events[static_cast<std::size_t>(i)], expected) << i;
    }
    for (std::size_t i = 256; i < canvas.events.size(); ++i) {
        EXPECT_EQ(canvas.events[i].kind, CanvasEvent::Kind::Pixel);
    }
}

TEST(LogoReader, DrawsTheBottomRowFirstEachRowExactlyWidthBytesLeftToRight) {
    // Given a picture 3 wide and 2 high, whose rows are not padded to 4 bytes
    RecordingCanvas canvas;
    // When it is read
    ReadFrom(LogoFile(3, 2, "abcdef"), canvas);
    // Then the first three bytes are the bottom row, the next three the top row
    const std::vector<CanvasEvent> pixels(canvas.events.begin() + 256, canvas.events.end());
    const std::vector<CanvasEvent> expected = {
        {CanvasEvent::Kind::Pixel, 0, 1, 'a', 0}, {CanvasEvent::Kind::Pixel, 1, 1, 'b', 0},
        {CanvasEvent::Kind::Pixel, 2, 1, 'c', 0}, {CanvasEvent::Kind::Pixel, 0, 0, 'd', 0},
        {CanvasEvent::Kind::Pixel, 1, 0, 'e', 0}, {CanvasEvent::Kind::Pixel, 2, 0, 'f', 0},
    };
    EXPECT_EQ(pixels, expected);
}

TEST(LogoReader, ReadsWidthAndHeightAsSignedLittleEndianAtBytes18And22) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
    };
    for (const Case c :
         {Case{320, 200}, Case{0x01020304, -1}, Case{-320, 7},
          Case{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}}) {
        console::TextInput in(LogoFile(c.width, c.height, ""));
        const auto header = frontend::ReadLogoHeader(in);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->widthPx, c.width);
        EXPECT_EQ(header->heightPx, c.height);
    }
}

TEST(LogoReader, TakesThePixelsFromByte1078WhateverTheHeaderSays) {
    // Given a header whose signature, pixel offset, bit depth and compression
    // fields say something else entirely
    std::string file = LogoFile(2, 1, "xy");
    file[0] = 'Q';
    PutLittleEndian32(file, 10, 54);  // pixel data offset
    PutLittleEndian32(file, 28, 24);  // bits per pixel
    PutLittleEndian32(file, 30, 1);   // compression
    RecordingCanvas canvas;
    // When it is read
    EXPECT_EQ(ReadFrom(file, canvas), LogoRead::Whole);
    // Then the two bytes after the header block are the picture
    ASSERT_EQ(canvas.Count(CanvasEvent::Kind::Pixel), 2u);
    EXPECT_EQ(canvas.events[256].c, 'x');
    EXPECT_EQ(canvas.events[257].c, 'y');
}

TEST(LogoReader, DamagedFilesDrawWhatTheyHoldAndNoMore) {
    struct Case {
        const char* what;
        std::string bytes;
        LogoRead read;
        std::size_t paletteEntries;
        std::size_t pixels;
    };
    const std::string fullHeader = LogoFile(4, 3, "");
    const Case cases[] = {
        {"an empty file", "", LogoRead::HeaderCut, 0, 0},
        {"a header cut inside the size fields", fullHeader.substr(0, 20), LogoRead::HeaderCut, 0, 0},
        {"a header cut inside the palette", fullHeader.substr(0, 600), LogoRead::HeaderCut, 0, 0},
        {"a header one byte short", fullHeader.substr(0, 1077), LogoRead::HeaderCut, 0, 0},
        {"no pixel rows at all", fullHeader, LogoRead::RowsCut, 256, 0},
        {"rows cut inside the second row", LogoFile(4, 3, "abcdefg"), LogoRead::RowsCut, 256, 7},
        {"more bytes than the rows", LogoFile(2, 2, "abcdefgh"), LogoRead::Whole, 256, 4},
        {"width 0", LogoFile(0, 3, "abcdef"), LogoRead::Whole, 256, 0},
        {"height 0", LogoFile(3, 0, "abcdef"), LogoRead::Whole, 256, 0},
        {"a negative width", LogoFile(-3, 2, "abcdef"), LogoRead::Whole, 256, 0},
        {"a negative height", LogoFile(3, -2, "abcdef"), LogoRead::Whole, 256, 0},
        {"the lowest width", LogoFile(std::numeric_limits<std::int32_t>::min(), 2, "ab"), LogoRead::Whole,
         256, 0},
        // Rows below the picture come first and are passed over.
        {"100000 x 100000 claimed", LogoFile(100000, 100000, std::string(5000, 'z')), LogoRead::RowsCut, 256,
         0},
        {"the largest sizes claimed",
         LogoFile(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), "abc"),
         LogoRead::RowsCut, 256, 0},
        // One row far wider than the picture: only its first 320 pixels show.
        {"100000 x 1 claimed", LogoFile(100000, 1, std::string(1000, 'z')), LogoRead::RowsCut, 256, 320},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        EXPECT_EQ(ReadFrom(c.bytes, canvas), c.read) << c.what;
        EXPECT_EQ(canvas.Count(CanvasEvent::Kind::Palette), c.paletteEntries) << c.what;
        EXPECT_EQ(canvas.Count(CanvasEvent::Kind::Pixel), c.pixels) << c.what;
        for (const auto& e : canvas.events) {
            if (e.kind != CanvasEvent::Kind::Pixel) continue;
            EXPECT_TRUE(e.a >= 0 && e.a < 320 && e.b >= 0 && e.b < 200) << c.what;
        }
    }
}

TEST(LogoReader, RowsCutShortKeepTheirPlaceFromTheBottom) {
    // Given a 4 x 3 picture that ends after one and a half rows
    RecordingCanvas canvas;
    ReadFrom(LogoFile(4, 3, "abcdef"), canvas);
    // Then the whole bottom row and the left half of the middle row are drawn
    const std::vector<CanvasEvent> pixels(canvas.events.begin() + 256, canvas.events.end());
    ASSERT_EQ(pixels.size(), 6u);
    EXPECT_EQ(pixels[0], (CanvasEvent{CanvasEvent::Kind::Pixel, 0, 2, 'a', 0}));
    EXPECT_EQ(pixels[3], (CanvasEvent{CanvasEvent::Kind::Pixel, 3, 2, 'd', 0}));
    EXPECT_EQ(pixels[4], (CanvasEvent{CanvasEvent::Kind::Pixel, 0, 1, 'e', 0}));
    EXPECT_EQ(pixels[5], (CanvasEvent{CanvasEvent::Kind::Pixel, 1, 1, 'f', 0}));
}

TEST(LogoReader, TheBundledLogoIsAWholeFullScreenPicture) {
    const std::string path = std::string(VORMLIN_SOURCE_DIR) + "/data/kru-lr.bmp";
    host::common::PosixGameFiles files;
    std::unique_ptr<console::FileInput> file;
    ASSERT_EQ(files.Open(path, file), console::FileResult::Done);
    const auto header = frontend::ReadLogoHeader(*file);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->widthPx, 320);
    EXPECT_EQ(header->heightPx, 200);
    ASSERT_EQ(files.Open(path, file), console::FileResult::Done);
    RecordingCanvas canvas;
    EXPECT_EQ(frontend::ReadLogoPicture(*file, canvas), LogoRead::Whole);
    EXPECT_EQ(canvas.Count(CanvasEvent::Kind::Pixel), 320u * 200u);
    // and nothing follows its rows
    EXPECT_EQ(file->Peek(), console::FileInput::End);
    EXPECT_FALSE(file->Failed());
}

// ---- the reader drawing on the console

class LogoOnConsoleTest : public ::testing::Test {
protected:
    LogoOnConsoleTest() : console(host) { console.SetScreenMode(console::ScreenMode::PictureMode); }
    int PixelAt(int x, int y) const {
        return console.Picture()[static_cast<std::size_t>(y * console::PictureWidthPx + x)];
    }
    testsupport::TestHost host;
    console::Console console;
};

TEST_F(LogoOnConsoleTest, PicturesAreShownFromTheTopLeftAndClippedToTheScreen) {
    struct Case {
        int width;
        int height;
    };
    const auto colour = [](int x, int y) { return 1 + (x * 3 + y * 5) % 255; };
    for (const Case c : {Case{320, 200}, Case{37, 11}, Case{400, 260}}) {
        // Given a cleared picture and a logo of that size
        console.ClearScreen();
        console.RestoreDefaultPalette();
        console::TextInput in(LogoFile(c.width, c.height, Rows(c.width, c.height, colour)));
        frontend::ConsoleLogoCanvas canvas(console);
        // When it is drawn
        EXPECT_EQ(frontend::ReadLogoPicture(in, canvas), LogoRead::Whole);
        // Then it covers the screen from (0, 0), the rest keeps colour 0
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int expected = x < c.width && y < c.height ? colour(x, y) : 0;
                wrong += PixelAt(x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << " x " << c.height;
        // and the palette is the logo's own
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(console.CurrentPalette()[static_cast<std::size_t>(i)], TestEntry(i)) << i;
        }
    }
}

// ---- showing the logo

// Runs each test in a directory of its own, so that the logo file is the test's.
class ShowLogoTest : public ::testing::Test {
protected:
    ShowLogoTest() : game(host), console(game.console) {}

    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vormlin-logo-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        console.ClearScreen();
        game.state.logoOn = 1;
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    void WriteLogo(const std::string& name, const std::string& bytes) {
        std::ofstream(directory_ / name, std::ios::binary) << bytes;
    }

    bool PictureIsBlank() const {
        for (const auto p : console.Picture()) {
            if (p != 0) return false;
        }
        return true;
    }

    // What the screen looked like when the wipe began (its first pause reads the clock).
    class WatchingHost : public testsupport::TestHost {
    public:
        bool seen = false;
        std::vector<std::uint8_t> picture;
        console::Palette palette{};
        std::int64_t seenAtNs = 0;
        void AfterCall(console::Console& console, console::HostCall call, bool idle) override {
            if (!seen && call == console::HostCall::ClockRead) {
                seen = true;
                picture = console.Picture();
                palette = console.CurrentPalette();
                seenAtNs = nowNs;
            }
            TestHost::AfterCall(console, call, idle);
        }
    };

    static constexpr std::int64_t HoldNs = 1'977'000'000;  // 36 clock ticks
    static constexpr std::int64_t WipeMinNs = 133LL * 54'900'000;

    WatchingHost host;
    play::Game game;
    console::Console& console;

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

TEST_F(ShowLogoTest, HoldsTheLogoThenWipesClearsAndRestoresTheDefaultPalette) {
    // Given a full-screen logo
    const auto colour = [](int x, int y) { return 1 + (x + y) % 250; };
    WriteLogo("kru-lr.bmp", LogoFile(320, 200, Rows(320, 200, colour)));
    // When it is shown
    frontend::ShowLogo(game);
    // Then it was on the screen, in its palette, for the whole hold
    ASSERT_TRUE(host.seen);
    EXPECT_GE(host.seenAtNs, HoldNs);
    EXPECT_LT(host.seenAtNs, HoldNs + 5'000'000);
    EXPECT_EQ(host.palette, ([] {
                  console::Palette p{};
                  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = TestEntry(i);
                  return p;
              }()));
    EXPECT_EQ(host.picture[100 * 320 + 200], colour(200, 100));
    // and afterwards the screen is clear, in the default palette, and the logo is off
    EXPECT_GE(host.nowNs, HoldNs + WipeMinNs);
    EXPECT_TRUE(PictureIsBlank());
    EXPECT_EQ(console.CurrentPalette(), console::DefaultPalette());
    EXPECT_EQ(console.CursorRow(), 1);
    EXPECT_EQ(console.CursorColumn(), 1);
    EXPECT_EQ(game.state.logoOn, 0);
}

TEST_F(ShowLogoTest, FindsTheFileWhateverTheCaseOfItsName) {
    WriteLogo("KRU-LR.BMP", LogoFile(2, 1, "\x09\x09"));
    frontend::ShowLogo(game);
    EXPECT_EQ(host.picture[1], 9);  // the wipe's first line has already blacked out x = 0
}

TEST_F(ShowLogoTest, AKeyEndsTheHoldAtOnceButTheWipeRunsInFull) {
    // Given a logo and a key pressed half a second into the hold
    WriteLogo("kru-lr.bmp", LogoFile(8, 8, std::string(64, '\x05')));
    host.TypeAt(0.5, "x");
    // When the logo is shown
    frontend::ShowLogo(game);
    // Then the wipe began at the key, and ran all its pauses
    EXPECT_GE(host.seenAtNs, 500'000'000);
    EXPECT_LT(host.seenAtNs, 505'000'000);
    EXPECT_GE(host.nowNs, 500'000'000 + WipeMinNs);
    // and the key was used up by the wipe
    EXPECT_EQ(console.KeysWaiting(), 0u);
    EXPECT_TRUE(PictureIsBlank());
    EXPECT_EQ(game.state.logoOn, 0);
}

TEST_F(ShowLogoTest, BrokenOrMissingFilesStillHoldWipeClearAndRestore) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        bool paletteChanged;
    };
    const Case cases[] = {
        {"no file", false, "", false},
        {"a cut header", true, LogoFile(8, 8, "").substr(0, 500), false},
        {"cut rows", true, LogoFile(320, 200, std::string(700, '\x03')), true},
        {"a negative height", true, LogoFile(320, -200, std::string(700, '\x03')), true},
        {"an absurd size", true, LogoFile(100000, 100000, std::string(70000, '\x03')), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("kru-lr.bmp");
        if (c.present) WriteLogo("kru-lr.bmp", c.bytes);
        // Given a screen with something on it and a changed palette entry
        console.ClearScreen();
        console.RestoreDefaultPalette();
        console.SetPaletteEntry(200, 1, 2, 3);
        console.SetCursor(5, 5);
        console.PrintText("#");
        const std::vector<std::uint8_t> before = console.Picture();
        host.seen = false;
        host.nowNs = 0;
        game.state.logoOn = 1;
        // When the logo is shown
        frontend::ShowLogo(game);
        // Then the hold ran its full two seconds
        ASSERT_TRUE(host.seen);
        EXPECT_GE(host.seenAtNs, HoldNs);
        // with the palette changed only by a readable header
        EXPECT_EQ(host.palette[200] == Levels(1, 2, 3), !c.paletteChanged);
        if (!c.paletteChanged) {
            EXPECT_EQ(host.picture, before);
        }
        // and the wipe, the clearing and the default palette followed
        EXPECT_GE(host.nowNs, HoldNs + WipeMinNs);
        EXPECT_TRUE(PictureIsBlank());
        EXPECT_EQ(console.CurrentPalette(), console::DefaultPalette());
        EXPECT_EQ(game.state.logoOn, 0);
    }
}

}  // namespace
