#include "frontend/title.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "frontend/banner.h"
#include "frontend/maker.h"
#include "frontend/pages.h"
#include "text/text_helpers.h"

namespace frontend {

namespace {

constexpr float BandRightPx = 319;
constexpr float BandBottomPx = 56;
constexpr float SecondsPerDay = 86400;

void MenuLine(console::Console& console, float row, float column, std::string_view key,
              std::string_view text) {
    console.SetCursor(row, column);
    console.SetTextColour(11);
    console.PrintText(key);
    console.SetTextColour(3);
    console.PrintLine(text);
}

void MakerLines(console::Console& console) {
    text::PrintCentered(console, 23, 9, CopyrightLine);
    text::PrintCentered(console, 24, 9, WebAddress);
}

}  // namespace

void TitleAnimation(console::Console& console) {
    // Deliberate (quirks: keys eaten by pauses): keys typed while the band is
    // drawn are used up by its pauses; SPACE only hurries them.
    for (float c = 16; c <= 31; c += 1) {
        console.FillBox(0, 0, BandRightPx, BandBottomPx, c);
        text::Pause(console, 0.02f);
    }
    console.FillBox(0, 0, BandRightPx, BandBottomPx, 15);

    float limit = BandRightPx;
    for (float c = 31; c >= 19; c -= 1) {
        for (float x = 0; x <= limit; x += 1) {
            const float x2 = std::max(x - 15, 0.0f);
            console.DrawLine(x, 0, x2, BandBottomPx, c);
        }
        limit -= 25;
        text::Pause(console, 0.1f);
    }

    console.DrawBox(110, 22, 209, 32, 8);
    console.DrawBox(111, 23, 208, 31, 0);

    console.SetCursor(4, 15);
    console.SetTextColour(8);
    console.PrintText("Nyxa/");
    console.SetTextColour(9);
    console.PrintLine("Vormlin");
}

void WelcomePanel(console::Console& console) {
    // Deliberate (quirks: the game's own spellings): the corners are "zuve".
    console.SetCursor(9, 2);
    console.SetTextColour(10);
    console.PrintLine("Welcome to the zuve corners of Ombrea!");
    text::PrintCentered(console, 11, 2, "Get through the numerous arenas and");
    text::PrintCentered(console, 12, 2, "collect all the stars of Ombrea!");
    MenuLine(console, 14, 13, "S", " > Start Game");
    MenuLine(console, 16, 13, "I", " > Information");
    MenuLine(console, 18, 13, "C", " > Credits");
    MenuLine(console, 20, 11, "ESC", " > Exit");
    MakerLines(console);
}

void TopScoresPanel(play::Game& game) {
    console::Console& console = game.console;
    text::PrintCentered(console, 9, 14, "* Top Vormlins in the Zuve *");
    const float entries = std::min(game.state.scoreTableSize, static_cast<float>(scores::ScoreTableSize));
    for (int i = 1; static_cast<float>(i) <= entries; ++i) {
        const scores::ScoreEntry& entry = game.scoreTable.Entry(i);
        console.SetTextColour(2);
        console.SetCursor(static_cast<float>(10 + i), 8);
        console.PrintFormatted("##.", {static_cast<float>(i)}, console::LineEnd::No);
        console.SetTextColour(10);
        console.PrintFormatted("#####   ", {entry.entryScore}, console::LineEnd::No);
        console.SetTextColour(2);
        // Chosen (quirks: lines cut at the edge): a name from a damaged score file
        // is shown only as far as its row reaches, so that it cannot run on over
        // the rows below and scroll the title away.
        const int room = std::max(console::PictureColumns + 1 - console.CursorColumn(), 0);
        console.PrintLine(std::string_view(entry.entryName).substr(0, static_cast<std::size_t>(room)));
    }
    MakerLines(console);
}

MenuChoice MainMenu(play::Game& game) {
    console::Console& console = game.console;
    // Coming back from a page starts the menu over: cleared rows, the welcome panel, 12 seconds.
    for (;;) {
        text::ClearRows(console, 9, 25);
        float lastReading = console.ClockSeconds();
        float panelDeadline = lastReading + FirstPanelSeconds;
        int panelIndex = 0;
        bool toPage = false;
        // A pass that reads the tick it read before changes nothing.
        console::IdleLoop idle(console);
        bool drawn = false;
        while (!toPage) {
            const float now = console.ClockSeconds();
            // Chosen (quirks: panels past midnight): the clock starts again from 0
            // at midnight; the deadline follows it so that the panels keep changing.
            if (now < lastReading) panelDeadline -= SecondsPerDay;
            lastReading = now;
            if (now > panelDeadline) {
                const float fresh = console.ClockSeconds();
                lastReading = fresh;
                panelDeadline = fresh + NextPanelSeconds;
                ++panelIndex;
                text::ClearRows(console, 9, 25);
                drawn = false;
            }
            if (panelIndex == 2) panelIndex = 0;
            // A panel is drawn as it comes up; drawing it again on every pass
            // would show the same, but a score line too long for its row,
            // drawn over by the row below, would change the screen twice a
            // pass, and the waiting menu would cost what the table holds.
            if (!drawn) {
                if (panelIndex == 0) {
                    WelcomePanel(console);
                } else {
                    TopScoresPanel(game);
                }
                drawn = true;
            }

            const std::string key = UpperCaseKey(console.PollKey());
            if (key == "S") return MenuChoice::StartGame;
            if (key == console::EscapeKey) {
                ShowExitBanner(console);
                return MenuChoice::ExitProgram;
            }
            if (key == "I") {
                InfoPages(console);
                toPage = true;
            } else if (key == "C") {
                CreditsPage(console);
                toPage = true;
            }
            // Nothing changes before the clock passes the deadline.
            idle.PassDoneUntil(panelDeadline);
        }
    }
}

}  // namespace frontend
