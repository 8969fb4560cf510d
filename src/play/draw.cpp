#include "play/draw.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "console/portable.h"
#include "play/tiles.h"

namespace play {

namespace {

const std::string FortyBlanks(40, ' ');

// A whole-number field's value rounded half away from zero, as its text: a
// minus sign for a negative value, the digits without leading zeros.
std::string_view FieldDigits(float value, std::span<char, 48> buffer) {
    const double rounded = std::round(static_cast<double>(value));
    if (!std::isfinite(rounded)) return rounded < 0 ? "-INF" : "INF";
    char* at = buffer.data();
    if (rounded < 0) *at++ = '-';
    const double magnitude = std::fabs(rounded);
    if (magnitude < 1e15) {
        at = std::to_chars(at, buffer.data() + buffer.size(), static_cast<std::uint64_t>(magnitude)).ptr;
    } else {
        // A float holds at most 39 digits.
        at += std::snprintf(at, static_cast<std::size_t>(buffer.data() + buffer.size() - at), "%.0f",
                            magnitude);
    }
    return {buffer.data(), static_cast<std::size_t>(at - buffer.data())};
}

// A status item's picture for PrintFormatted, its fields (runs of '#') found
// when the game is built. `blanked` is the picture with blanks for its fields.
struct StatusPicture {
    static constexpr std::size_t MostFields = 2;
    struct Field {
        std::size_t start = 0;
        std::size_t end = 0;  // one past the field
    };

    consteval StatusPicture(const char* picture) : text(picture) {
        if (text.size() > sizeof blanked) throw "a status picture is wider than the screen";
        std::copy(text.begin(), text.end(), blanked);
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] != '#') {
                ++at;
                continue;
            }
            if (fieldCount == MostFields) throw "a status picture has too many fields";
            Field& field = fields[fieldCount++];
            field.start = at;
            while (at < text.size() && text[at] == '#') blanked[at++] = ' ';
            field.end = at;
        }
    }

    std::string_view text;
    char blanked[console::PictureColumns] = {};
    Field fields[MostFields] = {};
    std::size_t fieldCount = 0;
};

// A status item's text, as much of it as fits on its row (what would run past
// column 40 is dropped), made in place: the status lines are printed on every
// pass of the turn loop.
class StatusText {
public:
    explicit StatusText(std::size_t room) : room_(std::min(room, sizeof text_)) {}

    // The text a picture of whole-number fields gives for its values, as the
    // console prints it: a value too wide for its field shows a percent sign
    // and all its digits.
    std::string_view Picture(const StatusPicture& picture, std::initializer_list<float> values) {
        if (!FillIn(picture, values)) {
            size_ = 0;
            AddPicture(picture.text, values);
        }
        return {text_, size_};
    }

private:
    // The usual way: the picture itself with each value right-aligned in its
    // field. False when a value is not a whole number that fits its field, or
    // the picture is too wide for the row or has not a field for each value.
    bool FillIn(const StatusPicture& picture, std::initializer_list<float> values) {
        if (picture.text.size() > room_ || values.size() != picture.fieldCount) return false;
        std::memcpy(text_, picture.blanked, sizeof text_);
        const StatusPicture::Field* field = picture.fields;
        for (float value : values) {
            if (!FillField(text_ + field->start, text_ + field->end, value)) return false;
            ++field;
        }
        size_ = picture.text.size();
        return true;
    }

    // Puts a value's digits at the right of a blank field.
    static bool FillField(char* start, char* end, float value) {
        int whole = 0;
        if (!console::IsWhole(value, whole)) return false;
        auto magnitude = static_cast<unsigned>(whole);
        if (whole < 0) magnitude = 0u - magnitude;
        char* at = end;
        do {
            if (at == start) return false;
            *--at = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (whole < 0) {
            if (at == start) return false;
            *--at = '-';
        }
        return true;
    }

    void Add(char ch) {
        if (size_ < room_) text_[size_++] = ch;
    }
    void Add(std::string_view text) {
        for (char ch : text) Add(ch);
    }

    // Any value: rounded, and a percent sign before a value too wide for its field.
    void AddPicture(std::string_view picture, std::initializer_list<float> values) {
        std::size_t at = 0;
        auto copyLiteral = [&] {
            while (at < picture.size() && picture[at] != '#') Add(picture[at++]);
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
            char buffer[48];
            const std::string_view digits = FieldDigits(value, buffer);
            if (digits.size() > places) {
                Add('%');
            } else {
                for (std::size_t i = digits.size(); i < places; ++i) Add(' ');
            }
            Add(digits);
            copyLiteral();
        }
    }

    char text_[console::PictureColumns] = {};
    std::size_t room_ = 0;
    std::size_t size_ = 0;
};

// One item of the status lines: the text PrintFormatted gives for the picture.
// Chosen (quirks: lines cut at the edge): a value so large that the item would
// run past column 40 is cut there instead of wrapping, since a wrap on rows 24
// and 25 would scroll the whole play field on every pass of the turn loop.
void PrintStatusItem(console::Console& console, int row, int column, float colour,
                     const StatusPicture& picture, std::initializer_list<float> values) {
    console.SetCursorCell(row, column);
    console.SetTextColour(colour);
    StatusText text(static_cast<std::size_t>(console::PictureColumns - column + 1));
    console.PrintText(text.Picture(picture, values));
}

// Rows 24 and 25 as RowCellKeys gives them, kept in `cells` or compared with it.
void KeepRows(const console::Console& console,
              std::array<std::uint32_t, StatusLinesDrawn::CellCount>& cells) {
    const auto rows = console.RowCellKeys(24, 2);
    std::copy(rows.begin(), rows.end(), cells.begin());
}
bool RowsHold(const console::Console& console,
              const std::array<std::uint32_t, StatusLinesDrawn::CellCount>& cells) {
    const auto rows = console.RowCellKeys(24, 2);
    return std::equal(rows.begin(), rows.end(), cells.begin());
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
    const GameState& state = game.state;
    const float top = game.scoreTable.Entry(1).entryScore;
    StatusLinesDrawn& drawn = game.statusLinesDrawn;
    const std::array<std::uint32_t, StatusLinesDrawn::ValueCount> values = {
        console::BitsOf<std::uint32_t>(state.lives),
        console::BitsOf<std::uint32_t>(state.score),
        console::BitsOf<std::uint32_t>(state.keysHeld),
        console::BitsOf<std::uint32_t>(state.starsCollected),
        console::BitsOf<std::uint32_t>(state.starsRequired),
        console::BitsOf<std::uint32_t>(top)};
    // The turn loop draws the status lines on every pass, mostly from the same
    // values over rows that still show them: drawing them would paint nothing,
    // and only the cursor and the colour end up where the drawing leaves them.
    const bool picture = console.Mode() == console::ScreenMode::PictureMode;
    if (picture && drawn.known && values == drawn.values && RowsHold(console, drawn.cells)) {
        console.SetCursorCell(drawn.cursorRow, drawn.cursorColumn);
        console.SetTextColour(static_cast<float>(drawn.textColour));
        return;
    }
    drawn.known = false;
    if (picture) KeepRows(console, drawn.cells);
    bool done = false;
    console.Trap().Shared([&] {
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
        PrintStatusItem(console, 25, 27, 10, "TOP:   #####", {top});
        done = true;
    });
    // Known once a whole drawing has painted nothing: the next one with the
    // same values over the same rows would do just the same.
    if (done && picture && console.Mode() == console::ScreenMode::PictureMode &&
        RowsHold(console, drawn.cells)) {
        drawn.known = true;
        drawn.values = values;
        drawn.cursorRow = console.CursorRow();
        drawn.cursorColumn = console.CursorColumn();
        drawn.textColour = console.TextColour();
    }
}

}  // namespace play
