#include "frontend/logo.h"

#include <algorithm>
#include <memory>

#include "console/error_trap.h"
#include "console/game_files.h"
#include "text/text_helpers.h"

namespace frontend {

namespace {

std::int32_t SignedLittleEndian32(const std::uint8_t* bytes) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return static_cast<std::int32_t>(value);
}

// Passes over `count` bytes of the file; false when the file ends first.
bool Skip(console::FileInput& in, std::int64_t count) {
    if (count <= 0) return true;
    return in.Skip(static_cast<std::uint64_t>(count)) == static_cast<std::uint64_t>(count);
}

}  // namespace

void ConsoleLogoCanvas::SetPaletteEntry(int index, int red, int green, int blue) {
    console_.SetPaletteEntry(static_cast<float>(index), static_cast<float>(red), static_cast<float>(green),
                             static_cast<float>(blue));
}

void ConsoleLogoCanvas::PlotPixel(int xPx, int yPx, int colour) {
    console_.PlotPixel(static_cast<float>(xPx), static_cast<float>(yPx), static_cast<float>(colour));
}

std::optional<LogoHeader> ReadLogoHeader(console::FileInput& in) {
    std::array<std::uint8_t, LogoHeaderSize> block{};
    if (in.Read(reinterpret_cast<char*>(block.data()), block.size()) != block.size()) return std::nullopt;
    LogoHeader header;
    header.widthPx = SignedLittleEndian32(&block[LogoWidthOffset]);
    header.heightPx = SignedLittleEndian32(&block[LogoHeightOffset]);
    std::copy(block.begin() + LogoPaletteOffset, block.end(), header.paletteBytes.begin());
    return header;
}

LogoRead ReadLogoPicture(console::FileInput& in, LogoCanvas& canvas) {
    const std::optional<LogoHeader> header = ReadLogoHeader(in);
    // Chosen (quirks: the short logo): a header cut short leaves no pixel to
    // draw, and half a palette would only tint the black screen: the file then
    // shows nothing at all.
    if (!header) return LogoRead::HeaderCut;

    // The whole palette goes in before the first pixel, so the cleared picture
    // takes on the logo's colour 0 at once.
    for (int i = 0; i < LogoPaletteEntries; ++i) {
        const std::uint8_t* entry = &header->paletteBytes[static_cast<std::size_t>(i) * 4];
        canvas.SetPaletteEntry(i, entry[2] / 4, entry[1] / 4, entry[0] / 4);
    }
    if (header->widthPx <= 0 || header->heightPx <= 0) return LogoRead::Whole;

    // Deliberate (quirks: the sheared logo): rows are exactly width bytes, with
    // no padding, so a picture whose width is not a multiple of 4 comes out
    // sheared.
    const std::int64_t width = header->widthPx;
    const std::int64_t shownWidth = std::min<std::int64_t>(width, console::PictureWidthPx);
    std::array<char, console::PictureWidthPx> row{};
    for (std::int64_t y = static_cast<std::int64_t>(header->heightPx) - 1; y >= 0; --y) {
        if (y >= console::PictureHeightPx) {
            if (!Skip(in, width)) return LogoRead::RowsCut;
            continue;
        }
        const auto got = static_cast<std::int64_t>(in.Read(row.data(), static_cast<std::size_t>(shownWidth)));
        for (std::int64_t x = 0; x < got; ++x) {
            canvas.PlotPixel(static_cast<int>(x), static_cast<int>(y),
                             static_cast<std::uint8_t>(row[static_cast<std::size_t>(x)]));
        }
        if (got != shownWidth || !Skip(in, width - shownWidth)) return LogoRead::RowsCut;
    }
    return LogoRead::Whole;
}

void ShowLogo(play::Game& game) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        std::unique_ptr<console::FileInput> file;
        const int openCode = console::OpenGameFile(console.Files(), LogoFileName, file);
        // A logo that is missing or cut short is noted, but it never stops the
        // hold, the wipe and the cleared screen that lead to the title.
        if (openCode != 0) {
            console.Trap().Record(openCode);
        } else {
            ConsoleLogoCanvas canvas(console);
            if (ReadLogoPicture(*file, canvas) != LogoRead::Whole) {
                console.Trap().Record(console::InputPastEnd);
            }
            file.reset();
        }
        // Deliberate (quirks: keys eaten by pauses): a key that ends the hold
        // stays waiting, and the wipe's first pause eats it (SPACE only cuts that
        // one pause short).
        console.WaitSecondsOrKey(LogoHoldSeconds);
        text::WipeScreen(console, 0, 199);
        console.ClearScreen();
        console.RestoreDefaultPalette();
        game.state.logoOn = 0;
    });
}

}  // namespace frontend
