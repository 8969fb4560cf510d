#include "play/draw.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "play/tiles.h"

namespace play {

namespace {

const std::string FortyBlanks(40, ' ');

// The text a picture of whole-number fields gives for its values, as the
// console prints it: a value too wide for its field shows a percent sign and
// all its digits.
std::string PictureText(std::string_view picture, std::initializer_list<float> values) {
    std::string text;
    std::size_t at = 0;
    auto copyLiteral = [&] {
        while (at < picture.size() && picture[at] != '#') text += picture[at++];
    };
    copyLiteral();
    for (float value : values) {
        if (at == picture.size()) {
            at = 0;
            copyLiteral();
        }
        std::size_t places = 0;
        while (at < picture.size() && picture[at] == '#') {
            ++places;
            ++at;
        }
        if (places == 0) break;
        const double rounded = std::round(static_cast<double>(value));
        std::string digits = "INF";
        if (std::isfinite(rounded)) {
            // Printed on every pass of the turn loop: the usual sizes skip printf.
            char buffer[64];
            const double magnitude = std::fabs(rounded);
            if (magnitude < 1e15) {
                digits.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer,
                                                    static_cast<std::uint64_t>(magnitude)).ptr);
            } else {
                std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
                digits = buffer;
            }
        }
        if (rounded < 0) digits.insert(0, 1, '-');
        if (digits.size() > places) {
            text += "%" + digits;
        } else {
            text += std::string(places - digits.size(), ' ') + digits;
        }
        copyLiteral();
    }
    return text;
}

// One item of the status lines. Chosen (quirks: lines cut at the edge): a value
// so large that the item would run past column 40 is cut there instead of
// wrapping, since a wrap on rows 24 and 25 would scroll the whole play field on
// every pass of the turn loop.
void PrintStatusItem(console::Console& console, int row, int column, float colour, std::string_view picture,
                     std::initializer_list<float> values) {
    console.SetCursor(static_cast<float>(row), static_cast<float>(column));
    console.SetTextColour(colour);
    const std::string text = PictureText(picture, values);
    const auto room = static_cast<std::size_t>(console::PictureColumns - column + 1);
    if (text.size() <= room) {
        console.PrintFormatted(picture, values, console::LineEnd::No);
    } else {
        console.PrintText(std::string_view(text).substr(0, room));
    }
}

}  // namespace

void DrawLevel(Game& game) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        const GameState& state = game.state;
        for (int r = 1; r <= MapRows && static_cast<float>(r) <= state.mapRows; ++r) {
            const std::string& mapRow = state.levelMap[static_cast<std::size_t>(r - 1)];
            for (int c = 1; c <= MapColumns; ++c) {
                const auto index = static_cast<std::size_t>(c - 1);
                const std::string_view character =
                    index < mapRow.size() ? std::string_view(mapRow).substr(index, 1) : std::string_view();
                // Deliberate (quirks: the colour carried over): a character
                // outside the catalogue keeps the colour of the last tile drawn
                // before it (or whatever was in use).
                if (!character.empty()) {
                    if (const auto kind = KindOf(character[0])) console.SetTextColour(ColourOf(*kind));
                }
                console.SetCursor(static_cast<float>(r), static_cast<float>(c));
                console.PrintLine(character);
            }
        }
        console.SetCursor(23, 1);
        console.PrintLine(FortyBlanks);
    });
}

void DrawStatusLine(Game& game) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        const GameState& state = game.state;
        const float starColour = ColourOf(TileKind::Star);
        PrintStatusItem(console, 24, 3, 15, "LIVES: ##", {state.lives});
        PrintStatusItem(console, 24, 27, 2, "SCORE: #####", {state.score});
        PrintStatusItem(console, 25, 3, ColourOf(TileKind::Key), "KEYS:  ##", {state.keysHeld});
        console.SetCursor(24, 17);
        console.SetTextColour(starColour);
        console.PrintText("STARS");
        PrintStatusItem(console, 25, 16, starColour, "## / ##", {state.starsCollected, state.starsRequired});
        // Deliberate (quirks: TOP is the table's best): TOP is the table's best
        // score, not the game in progress.
        PrintStatusItem(console, 25, 27, 10, "TOP:   #####", {game.scoreTable.Entry(1).entryScore});
    });
}

}  // namespace play
