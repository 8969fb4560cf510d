// A logo picture of any shape or damage: the reader may only hand the canvas
// palette levels 0-63 and pixels on the 320x200 picture, never more pixels
// than the file holds bytes, and the console must take all of it.

#include <string>

#include "console/console.h"
#include "frontend/logo.h"
#include "fuzz/fuzz_support.h"
#include "support/test_host.h"

namespace fuzz {

namespace {

class CheckingCanvas : public frontend::LogoCanvas {
public:
    void SetPaletteEntry(int index, int red, int green, int blue) override {
        FUZZ_CHECK(index == paletteEntries);  // in index order, each once
        FUZZ_CHECK(pixels == 0);              // the whole palette before any pixel
        for (int level : {red, green, blue}) FUZZ_CHECK(level >= 0 && level <= 63);
        ++paletteEntries;
    }
    void PlotPixel(int xPx, int yPx, int colour) override {
        FUZZ_CHECK(xPx >= 0 && xPx < console::PictureWidthPx);
        FUZZ_CHECK(yPx >= 0 && yPx < console::PictureHeightPx);
        FUZZ_CHECK(colour >= 0 && colour <= 255);
        ++pixels;
    }
    int paletteEntries = 0;
    std::size_t pixels = 0;
};

}  // namespace

int LogoInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(AsText(data, size));

    CheckingCanvas checking;
    console::TextInput first(bytes);
    const frontend::LogoRead read = frontend::ReadLogoPicture(first, checking);
    if (size < frontend::LogoHeaderSize) {
        FUZZ_CHECK(read == frontend::LogoRead::HeaderCut);
        FUZZ_CHECK(checking.paletteEntries == 0);
    } else {
        FUZZ_CHECK(read != frontend::LogoRead::HeaderCut);
        FUZZ_CHECK(checking.paletteEntries == frontend::LogoPaletteEntries);
    }
    FUZZ_CHECK(checking.pixels <= size - std::min(size, frontend::LogoHeaderSize));

    // The same file on the console itself.
    testsupport::TestHost host;
    console::Console console(host);
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.ClearScreen();
    frontend::ConsoleLogoCanvas canvas(console);
    console::TextInput second(bytes);
    FUZZ_CHECK(frontend::ReadLogoPicture(second, canvas) == read);
    FUZZ_CHECK(console.Trap().fileError == 0);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::LogoInput)
