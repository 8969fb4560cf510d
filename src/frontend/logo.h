#pragma once
// The logo shown once at start: a 256-colour picture with its own palette, read
// from kru-lr.bmp, held for two seconds and wiped away. The reader walks the
// file from start to end and hands each palette entry and each pixel to a canvas the
// moment it reads it, so a damaged or lying file can never make it read or
// allocate more than the file really holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/console.h"
#include "console/game_files.h"
#include "play/game.h"

namespace frontend {

constexpr const char* LogoFileName = "kru-lr.bmp";
// The picture header (54 bytes) and the palette (256 entries of blue, green,
// red and a spare byte), read as one block; the pixel rows follow it.
constexpr std::size_t LogoHeaderSize = 1078;
constexpr std::size_t LogoWidthOffset = 18;
constexpr std::size_t LogoHeightOffset = 22;
constexpr std::size_t LogoPaletteOffset = 54;
constexpr int LogoPaletteEntries = 256;
constexpr float LogoHoldSeconds = 2;

// Where the reader puts what it reads: the console in the game, a recorder in tests.
class LogoCanvas {
public:
    virtual ~LogoCanvas() = default;
    // Levels 0-63, as the palette takes them.
    virtual void SetPaletteEntry(int index, int red, int green, int blue) = 0;
    virtual void PlotPixel(int xPx, int yPx, int colour) = 0;
};

// The console as a canvas.
class ConsoleLogoCanvas : public LogoCanvas {
public:
    explicit ConsoleLogoCanvas(console::Console& console) : console_(console) {}
    void SetPaletteEntry(int index, int red, int green, int blue) override;
    void PlotPixel(int xPx, int yPx, int colour) override;

private:
    console::Console& console_;
};

// The two fields of the picture header the game looks at, and the palette bytes.
struct LogoHeader {
    std::int32_t widthPx = 0;
    std::int32_t heightPx = 0;
    std::array<std::uint8_t, LogoPaletteEntries * 4> paletteBytes{};  // blue, green, red, spare
};

enum class LogoRead {
    Whole,      // every row the header promises was there
    HeaderCut,  // the file ended inside the 1078-byte header: nothing was drawn
    RowsCut,    // the file ended inside the pixel rows: what was there is drawn
};

// Reads the 1078-byte header block from `in`; nothing when the file ends inside it.
std::optional<LogoHeader> ReadLogoHeader(console::FileInput& in);

// Reads the picture from `in`: the whole palette first (levels divided by 4, in
// index order), then the rows from byte 1078 on, bottom row first, each exactly
// width bytes, left to right. Only pixels that fall on the 320x200 picture are
// handed to the canvas; a width or height of 0 or less draws nothing.
LogoRead ReadLogoPicture(console::FileInput& in, LogoCanvas& canvas);

// Shows the logo, holds it, wipes it, and gives the screen back cleared and in
// the default palette; sets logoOn to 0. A missing or damaged file shows what it
// can and the hold, the wipe and the rest still follow.
void ShowLogo(play::Game& game);

}  // namespace frontend
