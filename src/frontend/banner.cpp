/*
 * Draws a five-row framed panel on a cleared text screen in layers: sides and corners, the
 * horizontal lines, two rows of text, then the column divider over them. The console's cursor and
 * colour are shared by all these steps, so a change of order changes both the picture and where
 * the cursor ends up.
 */
#include "frontend/banner.h"

#include <cstdint>
#include <string>

#include "frontend/maker.h"

namespace frontend {

namespace {

constexpr float FrameColourA = 10;  // light green
constexpr float FrameColourB = 2;   // green
constexpr float DividerColumn = 30;
constexpr float LeftColumn = 2;
constexpr float RightColumn = 79;

void PutFrameChar(console::Console& console, float row, float column, float colour, std::uint8_t code) {
    console.SetCursor(row, column);
    console.SetTextColour(colour);
    // Codes above 127 may turn negative as char, but the byte stays the same.
    console.PrintLine(std::string(1, static_cast<char>(code)));
}

}  // namespace

void ShowExitBanner(console::Console& console) {
    console.SetScreenMode(console::ScreenMode::WideMode);
    console.SetScreenMode(console::ScreenMode::TextMode);
    console.ClearScreen();

    struct SideChar {
        float row;
        float column;
        float colour;
        std::uint8_t code;
    };
    // Deliberate (quirks: the banner's dark corner): the lower left corner is in
    // the darker green, unlike the rest of the left side.
    constexpr SideChar Sides[] = {
        {1, LeftColumn, FrameColourA, 201}, {1, RightColumn, FrameColourB, 187},
        {2, LeftColumn, FrameColourA, 186}, {2, RightColumn, FrameColourB, 186},
        {3, LeftColumn, FrameColourA, 199}, {3, RightColumn, FrameColourB, 182},
        {4, LeftColumn, FrameColourA, 186}, {4, RightColumn, FrameColourB, 186},
        {5, LeftColumn, FrameColourB, 200}, {5, RightColumn, FrameColourB, 188},
    };
    for (const SideChar& side : Sides) PutFrameChar(console, side.row, side.column, side.colour, side.code);

    // Columns 3 to 78 only, so the corners and side pieces already drawn in columns 2 and 79
    // survive.
    for (float column = LeftColumn + 1; column <= RightColumn - 1; column += 1) {
        PutFrameChar(console, 1, column, FrameColourA, 205);
        PutFrameChar(console, 3, column, FrameColourB, 196);
        PutFrameChar(console, 5, column, FrameColourB, 205);
    }

    console.SetCursor(2, 4);
    console.SetTextColour(8);
    console.PrintText("Nyxa ");
    console.SetTextColour(9);
    console.PrintText("Vormlin ");
    console.SetTextColour(3);
    // The divider below is printed over this "/", in column 30.
    console.PrintText(" version 1.3 / ");
    console.SetTextColour(2);
    console.PrintText(CopyrightLine);
    console.SetTextColour(9);
    console.PrintLine(WebAddress);

    console.SetTextColour(14);
    console.SetCursor(4, 6);
    console.PrintLine("Make your own levels!");
    console.SetTextColour(2);
    console.SetCursor(4, 32);
    // These 19 characters fill columns 32 to 50, so the address starts at 51 and has 28 columns
    // before the right side at 79.
    console.PrintText("Write via email:   ");
    console.SetTextColour(9);
    console.PrintLine(MailAddress);

    PutFrameChar(console, 1, DividerColumn, FrameColourA, 209);
    PutFrameChar(console, 2, DividerColumn, FrameColourB, 179);
    PutFrameChar(console, 3, DividerColumn, FrameColourB, 197);
    PutFrameChar(console, 4, DividerColumn, FrameColourB, 179);
    // Row 5 has to come last: the line end after this character leaves the cursor at row 6, below
    // the frame.
    PutFrameChar(console, 5, DividerColumn, FrameColourB, 207);

    console.SetTextColour(7);
}

}  // namespace frontend
