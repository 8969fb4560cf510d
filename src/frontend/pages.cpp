#include "frontend/pages.h"

#include <array>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "frontend/maker.h"
#include "text/text_helpers.h"
#include "play/tiles.h"

namespace frontend {

namespace {

constexpr float TextColour = 2;  // the explanatory words on the tile lines

constexpr int LinesPerInfoPage = 5;
constexpr float FirstTileRow = 16;

// The symbol, the colours and the words come from the tile catalogue, so the
// page always matches what the levels show.
void DrawTileLine(console::Console& console, float row, const play::Tile& tile) {
    const play::InfoLine& line = tile.info;
    console.SetCursor(row, 3);
    console.SetTextColour(tile.colour);
    std::size_t pieceCount = 0;
    while (pieceCount < line.pieces.size() && !line.pieces[pieceCount].text.empty()) ++pieceCount;
    console.PrintText(std::string(1, tile.symbol));
    for (std::size_t i = 0; i < pieceCount; ++i) {
        const play::InfoPiece& piece = line.pieces[i];
        console.SetTextColour(piece.inTileColour ? tile.colour : TextColour);
        if (i + 1 == pieceCount) {
            console.PrintLine(piece.text);
        } else {
            console.PrintText(piece.text);
        }
    }
}

void DrawInfoPage(console::Console& console, int infoPage) {
    text::ClearRows(console, 15, 21);
    for (int line = 0; line < LinesPerInfoPage; ++line) {
        for (const play::Tile& tile : play::Tiles()) {
            if (tile.info.page != infoPage || tile.info.line != line) continue;
            DrawTileLine(console, FirstTileRow + static_cast<float>(line), tile);
        }
    }
}

}  // namespace

std::string UpperCaseKey(std::string key) {
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

void InfoPages(console::Console& console) {
    text::ClearRows(console, 9, 25);
    text::PrintCentered(console, 9, 14, "Information / How to Play");
    console.SetTextColour(10);
    constexpr std::string_view Goal[] = {
        "Collect all stars to unlock the exit.",
        "Kill enemies and pick up coins to gain",
        "bonus points. An extra life is granted",
        "each 10th level.",
    };
    float row = 11;
    for (const std::string_view line : Goal) {
        console.SetCursor(row, 2);
        console.PrintLine(line);
        row += 1;
    }
    text::PrintCentered(console, 22, 14, "Controls");
    text::PrintCentered(console, 23, 2, "WASD - movement, R - retry, ESC - exit");
    console.SetCursor(24, 2);
    console.SetTextColour(10);
    console.PrintText("Menu: ");
    console.SetTextColour(2);
    console.PrintText("SPACE - Back, A/D - switch pages");

    // The menu starts afresh after every visit, so the information always opens on its first page.
    int infoPage = 0;
    DrawInfoPage(console, infoPage);
    console::IdleLoop idle(console);
    for (;;) {
        const std::string key = UpperCaseKey(console.PollKey());
        if (key == "A" && infoPage > 0) {
            --infoPage;
            DrawInfoPage(console, infoPage);
        } else if (key == "D" && infoPage < InfoPageCount - 1) {
            ++infoPage;
            DrawInfoPage(console, infoPage);
        } else if (key == console::SpaceKey) {
            return;
        }
        idle.PassDone();
    }
}

void CreditsPage(console::Console& console) {
    text::ClearRows(console, 9, 25);
    text::PrintCentered(console, 9, 14, "Credits");

    console.SetTextColour(10);
    console.SetCursor(11, 2);
    console.PrintLine("Logo reader written from the public");
    console.SetCursor(12, 2);
    console.PrintLine("BMP format description for our logo.");

    console.SetTextColour(2);
    console.SetCursor(14, 2);
    console.PrintLine("Send your own levels via email and you");
    console.SetCursor(15, 2);
    console.PrintLine("might see them in the next release.");

    text::PrintCentered(console, 17, 6, "    Code & Design    BMP Image Reader");
    // Centred as a whole, this puts the name under "Code & Design" (columns 6-18)
    // and the source under "BMP Image Reader" (columns 23-38).
    text::PrintCentered(console, 18, 12, "     Vormlin Team    BMP format notes");
    text::PrintCentered(console, 20, 6, "Feedback");
    text::PrintCentered(console, 21, 12, MailAddress);

    console.SetCursor(23, 2);
    console.SetTextColour(2);
    console.PrintText("Press SPACE to return to the game menu");
    // The word SPACE is printed once more over itself, to light it up.
    console.SetCursor(23, 8);
    console.SetTextColour(10);
    console.PrintText("SPACE");

    // Deliberate (quirks: credits want SPACE): only SPACE leaves the credits;
    // every other key, Escape too, is dropped.
    console::IdleLoop idle(console);
    while (UpperCaseKey(console.PollKey()) != console::SpaceKey) {
        idle.PassDone();
    }
}

}  // namespace frontend
