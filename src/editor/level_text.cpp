/*
 * Turns level and index files into the editor's own structures and back. Reading starts from the
 * walled template, lays over it the fields the game's reader yields, brings each value to one that
 * can be written, and notes what that changed. Writing is the reverse, and both directions go
 * through WrittenField, so the level in memory is already what a save will hold. The reader ends
 * by writing the level out and comparing bytes, which ties the two halves together: a change to
 * the written form also changes what reading reports.
 */
#include "editor/level_text.h"

#include <algorithm>
#include <cmath>

#include "console/game_files.h"
#include "play/level_files.h"

namespace editor {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// Whether a character can stand in a field at all: a carriage return ends
// one, a line feed and a NUL are dropped from it.
bool Unwritable(char ch) { return ch == '\r' || ch == '\n' || ch == '\0'; }

}  // namespace

// In double quotes when it holds a comma, begins with a blank or a tab, or
// ends with a blank: then the game reads back exactly `text`.
std::string WrittenField(std::string text) {
    for (char& ch : text) {
        if (Unwritable(ch)) ch = UnwritableStandIn;
    }
    // A quote in front would make the reader take the field as a quoted one. Further in it may
    // stay if the field needs no quotes: a"b is written as it is.
    if (!text.empty() && text.front() == '"') text.front() = UnwritableStandIn;
    const bool quoted = text.find(',') != std::string::npos ||
                        (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' '));
    if (!quoted) return text;
    // Inside quotes the next quote would end the field, so a,"b becomes "a,?b".
    std::replace(text.begin(), text.end(), '"', UnwritableStandIn);
    return '"' + text + '"';
}

namespace {

// The text WrittenField writes for `text`, read back: what the editor can keep of it.
std::string Writable(const std::string& text) {
    std::string field = WrittenField(text);
    // WrittenField has replaced any leading quote of the text itself, so one found here is its own
    // and has a partner at the end.
    if (!field.empty() && field.front() == '"') return field.substr(1, field.size() - 2);
    return field;
}

std::string NumberText(int value) { return std::to_string(value); }

int RoundedInto(float value, int low, int high) {
    // NaN compares false and gives `low`, as minus infinity does; plus infinity gives `high`.
    if (!std::isfinite(value)) return value > 0 ? high : low;
    const double rounded = std::nearbyint(static_cast<double>(value));
    // Clamped while still a double, since casting a value beyond int's range is undefined. In the
    // default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::clamp(rounded, static_cast<double>(low), static_cast<double>(high)));
}

// A number of the file as the game prints it, without the blank before it.
std::string Shown(float value) {
    std::string text = console::Console::NumberText(value);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string CellText(float row, float column) { return Shown(row) + "," + Shown(column); }

const char* const FieldNames[] = {"the title", "hero's row", "hero's column", "enemy's row", "enemy's column",
                                  "the stars"};

// Fields count from 1 in file order: 1 to 22 are the map rows, 23 the title (index 0 of
// FieldNames) and 28 the stars (index 5), the last one valid.
std::string FieldName(int field) {
    if (field <= MapRows) return "map row " + std::to_string(field);
    return FieldNames[field - MapRows - 1];
}

}  // namespace

// Every row gets its full width at once, because At indexes without a check.
EditLevel::EditLevel() { rows.fill(std::string(MapColumns, ' ')); }

int EditLevel::StarsOnMap() const {
    int stars = 0;
    for (const std::string& row : rows) stars += static_cast<int>(std::count(row.begin(), row.end(), '*'));
    return stars;
}

EditLevel WalledTemplate() {
    EditLevel level;
    for (int row = 1; row <= MapRows; ++row) {
        std::string& text = level.rows[static_cast<std::size_t>(row - 1)];
        if (row == 1 || row == MapRows) {
            text.assign(MapColumns, '#');
        } else {
            text.front() = '#';
            text.back() = '#';
        }
    }
    level.At(level.hero) = '@';
    level.At(level.enemy) = '&';
    return level;
}

ReadLevel ReadLevelText(std::string_view bytes) {
    ReadLevel read;
    // Whatever the file fails to supply keeps these values: a file that ends after row 10 still
    // gets side walls and a bottom wall.
    read.level = WalledTemplate();
    EditLevel& level = read.level;
    auto differ = [&](std::string line) { read.differences.push_back(std::move(line)); };

    console::TextInput input{std::string(bytes)};
    play::FieldReader reader(input);
    bool loneLineFeed = false;
    int fieldsRead = 0;
    bool cutByComma = false;
    bool stopped = false;
    // Rows and title are one run of text fields, the title being field 23. The reader goes by
    // fields and not lines, so an unquoted comma in a row makes two fields of it and shifts all
    // that follow.
    for (int field = 1; field <= MapRows + 1 && !stopped; ++field) {
        auto text = reader.ReadTextField();
        if (!text) {
            stopped = true;
            break;
        }
        ++fieldsRead;
        loneLineFeed = loneLineFeed || text->info.loneLineFeed;
        if (text->info.endedBy == play::FieldEnd::Comma && !text->info.quoted) cutByComma = true;
        // A row as the map holds it: its first 40 cells, floor after its end.
        std::string cells = text->text;
        if (field <= MapRows) {
            if (cells.size() > static_cast<std::size_t>(MapColumns)) {
                differ(FieldName(field) + " is longer than 40: cut");
                cells.resize(MapColumns);
            }
            cells.resize(MapColumns, ' ');
        }
        // Characters are replaced one for one, so a row keeps its 40 cells.
        std::string kept = Writable(cells);
        if (kept != cells)
            differ(FieldName(field) + ": characters become " + std::string(1, UnwritableStandIn));
        if (field <= MapRows) {
            level.rows[static_cast<std::size_t>(field - 1)] = std::move(kept);
        } else {
            level.title = std::move(kept);
        }
    }
    std::array<float, 5> numbers{};
    int numbersRead = 0;
    for (int i = 0; i < 5 && !stopped; ++i) {
        auto number = reader.ReadNumberField();
        // A number out of range stops the reading as the end of the file does. It isn't counted in
        // fieldsRead, so the "ends before" line below names the same field.
        if (!number || number->form == play::NumberForm::OutOfRange) {
            if (number) differ(FieldName(MapRows + 2 + i) + " is too large");
            stopped = true;
            break;
        }
        ++fieldsRead;
        loneLineFeed = loneLineFeed || number->info.loneLineFeed;
        numbers[static_cast<std::size_t>(i)] = number->value;
        ++numbersRead;
    }
    // What explains the rest comes first.
    if (cutByComma) read.differences.insert(read.differences.begin(), "a comma cut a field: saved in quotes");
    // Inserted after the comma's line, so it stands ahead of it when both apply.
    if (loneLineFeed) read.differences.insert(read.differences.begin(), "Unix line ends: saved with CR LF");
    // With 22 rows and a title read, fieldsRead is 23 and the line names field 24, hero's row.
    if (fieldsRead < MapRows + 6) differ("ends before " + FieldName(fieldsRead + 1) + ": rest is new");
    auto startCell = [&](int first, Cell& cell, const char* who) {
        // A start cell is taken only as a pair: with three numbers read, the enemy's row is
        // dropped and the template's cell stays.
        if (numbersRead < first + 2) return;
        const float row = numbers[static_cast<std::size_t>(first)];
        const float column = numbers[static_cast<std::size_t>(first + 1)];
        const Cell made{RoundedInto(row, 1, MapRows), RoundedInto(column, 1, MapColumns)};
        // Compared as floats, so fractions, values off the map and NaN (unequal to everything) are
        // all reported. A row of 0 is saved as 1, a row of 2.5 as 2.
        if (static_cast<float>(made.row) != row || static_cast<float>(made.column) != column) {
            const std::string madeText =
                CellText(static_cast<float>(made.row), static_cast<float>(made.column));
            std::string line = std::string(who) + " start " + CellText(row, column) + " saved as " + madeText;
            // The file's own numbers can be long; without them the line keeps within
            // MostDifferenceChars.
            if (line.size() > MostDifferenceChars) line = std::string(who) + " start saved as " + madeText;
            differ(std::move(line));
        }
        cell = made;
    };
    startCell(0, level.hero, "hero's");
    startCell(2, level.enemy, "enemy's");
    if (numbersRead == 5) {
        const float asked = numbers[4];
        // A fraction of a star rounds up, as the game counts it.
        const int stars = std::isfinite(asked) ? static_cast<int>(std::clamp(
                                                     std::ceil(static_cast<double>(asked)), 0.0,
                                                     static_cast<double>(MostStars)))
                                               : (asked > 0 ? MostStars : 0);
        if (static_cast<float>(stars) != asked) {
            std::string line = "stars " + Shown(asked) + " saved as " + std::to_string(stars);
            if (line.size() > MostDifferenceChars) line = "stars saved as " + std::to_string(stars);
            differ(std::move(line));
        }
        // Left unset when equal, so the number goes on following the map as stars are painted or
        // removed. The rows must be filled in by now for the count to be right.
        if (stars != level.StarsOnMap()) level.starsAsked = stars;
    }
    // Catches what no check above names, such as a row of 30 characters padded to 40. It needs the
    // finished level, stars included, and so comes last.
    if (read.differences.empty() && LevelFileText(level) != bytes)
        differ("saved as 22 rows of 40, CR LF");
    return read;
}

std::string LevelFileText(const EditLevel& level) {
    std::string text;
    // Each row takes at most 40 cells, two quotes and CR LF, which is 44; the 64 is for the title
    // and the numbers.
    text.reserve(static_cast<std::size_t>(MapRows * (MapColumns + 4) + 64));
    for (const std::string& row : level.rows) {
        // Cut and padded again, so the file has 40 cells a row whatever the level in memory holds.
        // A row that begins or ends with floor comes out quoted.
        std::string cells = row.substr(0, MapColumns);
        cells.resize(MapColumns, ' ');
        text += WrittenField(std::move(cells));
        text += LineEnd;
    }
    text += WrittenField(level.title);
    text += LineEnd;
    text += NumberText(level.hero.row) + "," + NumberText(level.hero.column);
    text += LineEnd;
    text += NumberText(level.enemy.row) + "," + NumberText(level.enemy.column);
    text += LineEnd;
    text += NumberText(level.StarsRequired());
    text += LineEnd;
    return text;
}

play::LevelData LevelDataOf(const EditLevel& level) {
    play::LevelData data;
    for (std::size_t row = 0; row < level.rows.size(); ++row) data.levelMap[row] = level.rows[row];
    data.levelName = level.title;
    data.heroStartRow = static_cast<float>(level.hero.row);
    data.heroStartColumn = static_cast<float>(level.hero.column);
    data.enemyStartRow = static_cast<float>(level.enemy.row);
    data.enemyStartColumn = static_cast<float>(level.enemy.column);
    // The game's data has no "follow the map" state, so the count is settled here and goes stale
    // once the map changes.
    data.starsRequired = static_cast<float>(level.StarsRequired());
    return data;
}

ReadIndex ReadIndexText(std::string_view bytes) {
    ReadIndex read;
    console::TextInput input{std::string(bytes)};
    play::FieldReader reader(input);
    const auto count = reader.ReadNumberField();
    int wanted = 0;
    // A missing count, one below 1 or NaN leaves `wanted` at 0, and the list is empty. The cap is
    // tested before the cast, which keeps a huge value out of int; 2.9 wants 2 names.
    if (count && count->form != play::NumberForm::OutOfRange && count->value >= 1) {
        wanted = count->value >= static_cast<float>(play::MaxLevelCount) ? play::MaxLevelCount
                                                                          : static_cast<int>(count->value);
    }
    for (int i = 0; i < wanted; ++i) {
        auto name = reader.ReadTextField();
        if (!name) {
            // `i` names have been read at this point: a count of 5 with 3 names gives "names 3 of
            // 5 levels: saved with 3".
            read.differences.push_back("names " + std::to_string(i) + " of " + std::to_string(wanted) +
                                       " levels: saved with " + std::to_string(i));
            break;
        }
        read.names.push_back(Writable(name->text));
    }
    return read;
}

std::string IndexFileText(const std::vector<std::string>& names) {
    // The count is taken from the list itself, so the two can't disagree in a saved index.
    std::string text = std::to_string(names.size());
    text += LineEnd;
    for (const std::string& name : names) {
        text += WrittenField(name);
        text += LineEnd;
    }
    return text;
}

bool LooksLikeAnIndex(std::string_view bytes) {
    console::TextInput input{std::string(bytes)};
    play::FieldReader reader(input);
    const auto first = reader.ReadNumberField();
    // Only the first field is read. An empty file has none, and a number out of range doesn't
    // count as one.
    return first && (first->form == play::NumberForm::Number || first->form == play::NumberForm::TrailingText);
}

}  // namespace editor
