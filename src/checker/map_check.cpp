/*
 * Judges a level's map and start values by what the game would show and how the hero would meet
 * it, and builds the field of play from them. CheckMap turns each map character into the glyph it
 * shows (ShownAs) and that into a kind of ground (GroundOf), then reports on start cells, stray
 * hero and enemy glyphs and characters that are no tiles. After that it makes both start cells
 * floor, and only then looks at the edges, the exit and the stars, since those depend on the
 * changed field. The values come from LevelValues; LevelScan gives the places for the findings and
 * tells which values the file itself holds.
 */
#include "checker/map_check.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "console/console.h"
#include "play/flow.h"
#include "play/tiles.h"

namespace checker {

namespace {

constexpr int Rows = play::MapRows;
constexpr int Columns = play::MapColumns;
// More stars than any map can hold: a larger requirement is the same to the game.
constexpr float MostStarsRequired = 100000;

// Rows and columns count from 1, as in the level file, so lookups in arrays subtract 1. The
// default of 0, 0 lies off the map.
struct Cell {
    int row = 0;
    int column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The start cell the game takes from two numbers, when it lies on the map.
std::optional<Cell> OnMap(float row, float column) {
    // The bounds are tested after rounding, so 22.4 is still row 22, while 0.4 becomes row 0 and
    // is off the map. A number that gives no rounded value counts as off the map too.
    const auto r = console::RoundHalfEven(row);
    const auto c = console::RoundHalfEven(column);
    if (!r || !c || *r < 1 || *r > Rows || *c < 1 || *c > Columns) return std::nullopt;
    return Cell{*r, *c};
}

std::string CellText(const Cell& cell) {
    return "row " + std::to_string(cell.row) + ", column " + std::to_string(cell.column);
}

std::string CharText(unsigned char code) {
    // Only visible ASCII is put in quotes; a blank and the codes from 127 up are given by number,
    // such as "character code 219".
    if (code >= 33 && code < 127) return std::string("\"") + static_cast<char>(code) + "\"";
    return "character code " + std::to_string(code);
}

std::string Quoted(char symbol) { return std::string("\"") + symbol + "\""; }

// What a shown character is, in words.
std::string TileWords(unsigned char shown) {
    const auto kind = play::KindOf(static_cast<char>(shown));
    if (!kind) return CharText(shown);
    const play::Tile& tile = play::TileOf(*kind);
    return std::string(tile.words) + " " + Quoted(tile.symbol);
}

// What a start cell on the character costs, in words.
std::string LostWords(unsigned char shown) {
    // The result has its own leading blank and brackets, or is empty, so it can be appended to a
    // finding as it is.
    const auto kind = play::KindOf(static_cast<char>(shown));
    if (!kind || play::TileOf(*kind).lostWords.empty()) return "";
    return " (" + std::string(play::TileOf(*kind).lostWords) + ")";
}

// A hint for a letter that is a tile in the other case.
std::string CaseHint(unsigned char code) {
    // Both tests look at `code` and not at `other`, so a letter changed by the first is not
    // changed back by the second. Anything but an ASCII letter leaves the two equal and gets no
    // hint.
    int other = code;
    if (code >= 'a' && code <= 'z') other = code - 'a' + 'A';
    if (code >= 'A' && code <= 'Z') other = code - 'A' + 'a';
    if (other == code) return "";
    const auto kind = play::KindOf(static_cast<char>(other));
    if (!kind) return "";
    const play::Tile& tile = play::TileOf(*kind);
    return "; " + std::string(tile.words) + " is " + Quoted(tile.symbol);
}

}  // namespace

// Expects the character as shown, so the file's code goes through ShownAs first. The game's own
// rule for what the hero meets decides; this only sorts the answer into the kinds of ground the
// checks count.
Ground GroundOf(unsigned char shown) {
    switch (play::HeroMeetsShown(static_cast<char>(shown))) {
        case play::HeroMeets::Floor:
            return Ground::Floor;
        case play::HeroMeets::Blocked:
            return Ground::Block;
        case play::HeroMeets::Breaks:
            return Ground::Barrier;
        case play::HeroMeets::Opens:
            return Ground::Door;
        case play::HeroMeets::Hurts:
            return Ground::Hurt;
        case play::HeroMeets::Exits:
            return Ground::Exit;
        case play::HeroMeets::PicksUp:
            // The kind is taken without a test, which relies on the game answering PicksUp for
            // tiles only. A pick-up that adds to neither stars nor keys is plain floor here.
            switch (play::TileOf(*play::KindOf(static_cast<char>(shown))).counts) {
                case play::Counts::Nothing:
                    return Ground::Floor;
                case play::Counts::Stars:
                    return Ground::Star;
                case play::Counts::Keys:
                    return Ground::Key;
            }
            break;
    }
    // Reached when no case above has returned; such a character counts as a wall.
    return Ground::Block;
}

namespace {

// Besides walls, an exit and ground that hurts are left out, so either of them standing on the
// map's edge does not count as a gap.
bool Enterable(Ground g) {
    return g == Ground::Floor || g == Ground::Star || g == Ground::Key || g == Ground::Door ||
           g == Ground::Barrier;
}

void ReportWholeNumber(float value, int field, const LevelScan& scan, FileReport& report) {
    // The test for finite values keeps out NaN, which would otherwise pass as a fraction because
    // it is unequal even to its own floor.
    if (!scan.HasField(field) || !std::isfinite(value) || value == std::floor(value)) return;
    const auto rounded = console::RoundHalfEven(value);
    if (!rounded) return;
    report.Warn(scan.FieldAt(field), LevelFieldName(field) + " " + NumberShown(value) +
                                         " is not a whole number: the game uses " + std::to_string(*rounded));
}

// One edge of the map: its cells in order, and how a gap in it is named.
struct Edge {
    std::string name;
    std::vector<Cell> cells;
    // Chooses the wording of a gap: a fixed row with a range of columns, or a fixed column with a
    // range of rows.
    bool alongRow = true;
    std::string beyond;
};

// Gathers runs of neighbouring open cells as pairs of first and last cell, and makes at most one
// finding per edge. With columns 5 to 7 and column 12 open in the top row, the runs are 5-7 and
// 12-12: the first is spelled out and the second only counted.
void ReportEdge(const Edge& edge, const PlayField& field, const LevelScan& scan, FileReport& report) {
    std::vector<std::pair<Cell, Cell>> gaps;
    bool inGap = false;
    for (const Cell& cell : edge.cells) {
        // A row the file does not hold counts as closed, so a map row kept from the level before
        // gives no finding here.
        const bool open = Enterable(field.At(cell.row, cell.column)) && scan.HasRow(cell.row);
        // Opening a run puts the cell in as both first and last, so the next line finds an entry
        // to extend. `inGap` has to change after both lines, as it still speaks of the cell
        // before.
        if (open && !inGap) gaps.push_back({cell, cell});
        if (open) gaps.back().second = cell;
        inGap = open;
    }
    if (gaps.empty()) return;
    const auto& [first, last] = gaps.front();
    std::string where;
    if (edge.alongRow) {
        where = "row " + std::to_string(first.row) +
                (first == last
                     ? ", column " + std::to_string(first.column)
                     : ", columns " + std::to_string(first.column) + " to " + std::to_string(last.column));
    } else {
        where = "column " + std::to_string(first.column) +
                (first == last ? ", row " + std::to_string(first.row)
                               : ", rows " + std::to_string(first.row) + " to " + std::to_string(last.row));
    }
    std::string text = "the map's " + edge.name + " is not closed by walls: " + where + " can be entered";
    if (gaps.size() > 1)
        text += " (and " + Counted(static_cast<long long>(gaps.size() - 1), "more gap") + " in it)";
    text += edge.beyond;
    report.Warn(scan.CellAt(first.row, first.column), text);
}

}  // namespace

// Codes with the same glyph cannot be told apart on the screen, so each code is mapped to the
// lowest one that looks the same. The table is built on the first call and kept; the parameter is
// used only for the lookup at the end, and the loop inside has a `code` of its own.
unsigned char ShownAs(unsigned char code) {
    static const std::array<unsigned char, 256> shown = [] {
        std::array<unsigned char, 256> table{};
        const auto& font = console::Font8x8();
        for (int code = 0; code < 256; ++code) {
            int first = code;
            // Searching upwards from 0 makes the first match the lowest code; without a match the
            // code stands for itself. A glyph takes 8 entries of the font, so that of code 65
            // starts at entry 520.
            for (int other = 0; other < code; ++other) {
                bool same = true;
                for (int y = 0; y < console::CellSizePx && same; ++y) {
                    same = font[static_cast<std::size_t>(other * 8 + y)] ==
                           font[static_cast<std::size_t>(code * 8 + y)];
                }
                if (same) {
                    first = other;
                    break;
                }
            }
            // Code 0, and any code drawn like it, becomes a blank, because the checks in CheckMap
            // compare with ' ' to find empty cells.
            table[static_cast<std::size_t>(code)] = static_cast<unsigned char>(first == 0 ? ' ' : first);
        }
        return table;
    }();
    return shown[code];
}

MapCheck CheckMap(const LevelValues& values, const LevelScan& scan, int levelNumber, FileReport& report) {
    const unsigned char heroSymbol = static_cast<unsigned char>(play::SymbolOf(play::TileKind::Hero));
    const unsigned char enemySymbol = static_cast<unsigned char>(play::SymbolOf(play::TileKind::Enemy));
    const unsigned char starSymbol = static_cast<unsigned char>(play::SymbolOf(play::TileKind::Star));
    const unsigned char exitSymbol = static_cast<unsigned char>(play::SymbolOf(play::TileKind::Exit));
    MapCheck check;
    // Kept apart from `shown` below: the start cells in `field` are later turned into floor, while
    // `shown` goes on telling what the map holds under them.
    PlayField field;
    // What every cell shows once the level is drawn; characters after column 40 are never drawn.
    std::array<std::array<unsigned char, Columns>, Rows> shown{};
    for (int r = 0; r < Rows; ++r) {
        const std::string& row = values.levelMap[static_cast<std::size_t>(r)];
        for (int c = 0; c < Columns; ++c) {
            // A short row is filled up with blanks: one of 30 characters has empty floor in
            // columns 31 to 40.
            const auto code = c < static_cast<int>(row.size())
                                  ? static_cast<unsigned char>(row[static_cast<std::size_t>(c)])
                                  : static_cast<unsigned char>(' ');
            shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ShownAs(code);
            field.At(r + 1, c + 1) = GroundOf(ShownAs(code));
        }
    }
    // The cell must lie on the map, as there is no bounds test; it is called with cells from OnMap
    // and from the loop over the map.
    auto shownAt = [&](const Cell& cell) {
        return shown[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
    };

    // Start cells.
    ReportWholeNumber(values.heroStartRow, HeroRowField, scan, report);
    ReportWholeNumber(values.heroStartColumn, HeroColumnField, scan, report);
    ReportWholeNumber(values.enemyStartRow, EnemyRowField, scan, report);
    ReportWholeNumber(values.enemyStartColumn, EnemyColumnField, scan, report);
    const auto hero = OnMap(values.heroStartRow, values.heroStartColumn);
    const auto enemy = OnMap(values.enemyStartRow, values.enemyStartColumn);
    const std::string heroGiven =
        "row " + NumberShown(values.heroStartRow) + ", column " + NumberShown(values.heroStartColumn);
    const std::string enemyGiven =
        "row " + NumberShown(values.enemyStartRow) + ", column " + NumberShown(values.enemyStartColumn);
    // Values the file does not hold come from the level before; the file's end was reported.
    const bool heroFromFile = scan.HasField(HeroColumnField);
    // Fields are read in order, so having the column means having the row as well. A file that
    // ends between the two does not count as giving the start cell.
    const bool enemyFromFile = scan.HasField(EnemyColumnField);
    if (!hero && heroFromFile) {
        report.Error(scan.FieldAt(HeroRowField),
                     "the hero's start cell (" + heroGiven +
                         ") is outside the map (rows 1 to 22, columns 1 to 40): the "
                         "hero cannot play from there");
    } else if (hero && shownAt(*hero) != ' ' && shownAt(*hero) != heroSymbol && scan.HasRow(hero->row)) {
        report.Warn(
            scan.CellAt(hero->row, hero->column),
            "the hero's start cell (" + CellText(*hero) + ") shows " + TileWords(shownAt(*hero)) +
                ", not a blank: the hero's glyph covers it, and the cell is empty floor once the hero "
                "moves on" +
                LostWords(shownAt(*hero)));
    }
    // This chain makes at most one finding about the enemy's cell, and none when the map shows the
    // enemy's glyph there. A start cell shared with the hero is left to the check after it.
    if (!enemy && enemyFromFile) {
        report.Warn(scan.FieldAt(EnemyRowField), "the enemy's start cell (" + enemyGiven +
                                                     ") is outside the map (rows 1 to 22, columns 1 to 40), "
                                                     "where the enemy cannot play its part");
    } else if (enemy && shownAt(*enemy) != ' ' && shownAt(*enemy) != enemySymbol && scan.HasRow(enemy->row) &&
               !(hero && *hero == *enemy)) {
        report.Warn(scan.CellAt(enemy->row, enemy->column),
                    "the enemy's start cell (" + CellText(*enemy) + ") shows " + TileWords(shownAt(*enemy)) +
                        ", not a blank: the enemy's glyph covers it at its first move, and the cell is empty "
                        "floor once the enemy moves on" +
                        LostWords(shownAt(*enemy)));
    } else if (enemy && shownAt(*enemy) == ' ' && scan.HasRow(enemy->row) && !(hero && *hero == *enemy)) {
        // The game draws the enemy only when it moves; until then its cell
        // shows what the map holds there. The hero is drawn on the first pass.
        report.Warn(scan.CellAt(enemy->row, enemy->column),
                    "the enemy's start cell (" + CellText(*enemy) + ") does not show " + Quoted(enemySymbol) +
                        ": the enemy stays invisible until its first move");
    }
    if (hero && enemy && *hero == *enemy && enemyFromFile) {
        report.Warn(
            scan.FieldAt(EnemyRowField),
            "the hero and the enemy start on the same cell: the enemy is upon the hero from the first move");
    }

    // Hero and enemy glyphs on the map away from their start cells.
    int heroGlyphs = 0;
    // Both counts take in every such glyph met so far, the one on the start cell included. With
    // the start at row 5, a glyph in row 3 is met first and reported as away from the start cell;
    // one in row 8, met after that on the start cell, is reported as a second.
    int enemyGlyphs = 0;
    // For each shown character that is no tile: how often it stands on the map and the first cell
    // where it was met.
    std::map<unsigned char, std::pair<int, Cell>> strangers;
    bool blankLookalike = false;
    for (int r = 1; r <= Rows; ++r) {
        if (!scan.HasRow(r)) continue;
        const std::string& row = values.levelMap[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= Columns && c <= static_cast<int>(row.size()); ++c) {
            const Cell cell{r, c};
            const auto code = static_cast<unsigned char>(row[static_cast<std::size_t>(c - 1)]);
            const unsigned char seen = shownAt(cell);
            if (seen == heroSymbol) ++heroGlyphs;
            if (seen == enemySymbol) ++enemyGlyphs;
            // If the start cell comes from the level before, a single glyph is not held against
            // it; from the second glyph on, the finding is made all the same.
            if (seen == heroSymbol && !(hero && cell == *hero) && (heroFromFile || heroGlyphs > 1)) {
                report.Warn(
                    scan.CellAt(r, c),
                    (heroGlyphs > 1 ? "a second " + Quoted(heroSymbol) + " on the map"
                                    : "an " + Quoted(heroSymbol) + " away from the hero's start cell") +
                        ": it is drawn as a tile, blocks the hero like a wall, and the enemy takes it for "
                        "the hero");
            }
            if (seen == enemySymbol && !(enemy && cell == *enemy) && (enemyFromFile || enemyGlyphs > 1)) {
                report.Warn(
                    scan.CellAt(r, c),
                    (enemyGlyphs > 1 ? "a second " + Quoted(enemySymbol) + " on the map"
                                     : "an " + Quoted(enemySymbol) + " away from the enemy's start cell") +
                        ": it is drawn as a tile and hurts the hero like a trap, but it never moves");
            }
            // Tests the code from the file, because the shown character may already have become a
            // blank. Reported once for the whole map.
            if (code == 255 && !blankLookalike) {
                blankLookalike = true;
                report.Warn(
                    scan.CellAt(r, c),
                    "character code 255 looks like a blank on the screen and is empty floor to the game");
            }
            // Codes below 32 are left out, as ScanLevelFile has already reported them as control
            // characters.
            if (code >= 32 && seen != ' ' && !play::KindOf(static_cast<char>(seen))) {
                // An entry already there is left as it is, so the cell stays that of the first
                // showing while the count rises: three of the same character end as 3 with the
                // place of the first.
                ++strangers.try_emplace(seen, 0, cell).first->second.first;
            }
        }
    }
    for (const auto& [code, seen] : strangers) {
        report.Warn(scan.CellAt(seen.second.row, seen.second.column),
                    CharText(code) + " is not a tile: it blocks the hero and the enemy like a wall (" +
                        (seen.first == 1 ? std::string("once") : std::to_string(seen.first) + " times") +
                        " on the map)" + CaseHint(code));
    }

    // Has to come before the edges and the counts below. A wall under a start cell on the edge now
    // counts as a gap, and a star or an exit under a start cell is no longer counted, since it is
    // gone once the figure moves on.
    if (hero) field.At(hero->row, hero->column) = Ground::Floor;
    if (enemy) field.At(enemy->row, enemy->column) = Ground::Floor;

    // Edges: nothing but walls should stand on them.
    Edge top{"top edge", {}, true, ""};
    Edge bottom{"bottom edge",
                {},
                true,
                ": from there the hero and the enemy can walk down onto the title and status lines"};
    Edge left{"left edge", {}, false, ""};
    Edge right{"right edge", {}, false, ""};
    for (int c = 1; c <= Columns; ++c) {
        top.cells.push_back({1, c});
        bottom.cells.push_back({Rows, c});
    }
    // The corners belong to the top and bottom edges, so the sides run from row 2 to row 21 and an
    // open corner is not reported twice.
    for (int r = 2; r < Rows; ++r) {
        left.cells.push_back({r, 1});
        right.cells.push_back({r, Columns});
    }
    for (const Edge* edge : {&top, &bottom, &left, &right}) ReportEdge(*edge, field, scan, report);

    // Exit and stars.
    int exits = 0;
    int stars = 0;
    for (const Ground g : field.ground) {
        if (g == Ground::Exit) ++exits;
        if (g == Ground::Star) ++stars;
    }
    // Looked up in what the map shows, since these cells are already floor in `field`. A star
    // under a cell shared by hero and enemy counts once.
    int starsCovered = 0;
    if (hero && shownAt(*hero) == starSymbol) ++starsCovered;
    if (enemy && shownAt(*enemy) == starSymbol && !(hero && *hero == *enemy)) ++starsCovered;
    if (exits == 0 && scan.HasField(1)) {
        // Only adds to the wording: an exit under a start cell still leaves the level without one,
        // but the author of the map is told where it went.
        const bool covered =
            (hero && shownAt(*hero) == exitSymbol) || (enemy && shownAt(*enemy) == exitSymbol);
        report.Error(scan.FieldAt(1), ("the map has no exit " + Quoted(exitSymbol)) +
                                          (covered ? " but the one under a start cell" : "") +
                                          ": the level can never be finished");
    }
    const float required = values.starsRequired;
    int needed = 0;
    const bool starsFromFile = scan.HasField(StarsField);
    if (required <= 0) {
        if (starsFromFile)
            report.Warn(scan.FieldAt(StarsField), "the number of stars required is " + NumberShown(required) +
                                                      ": the exit is open from the start");
    } else {
        // The cap comes before the conversion, as turning a float too large for an int into one is
        // undefined in C++. Stars come whole, so a fraction is rounded up: 2.5 needs 3.
        needed = required >= MostStarsRequired ? static_cast<int>(MostStarsRequired)
                                               : static_cast<int>(std::ceil(required));
        if (required != std::floor(required) && starsFromFile) {
            report.Warn(scan.FieldAt(StarsField), "the number of stars required, " + NumberShown(required) +
                                                      ", is not a whole number: the exit opens at " +
                                                      Counted(needed, "star"));
        }
        // Compares with the stars standing on the map and does not ask whether the hero can get to
        // them. With 5 needed and 3 on the map the text reads "only 3 that the hero can collect";
        // stars under start cells are named separately.
        if (stars < needed && starsFromFile) {
            std::string text = Counted(needed, "star") + (needed == 1 ? " is" : " are") +
                               " required, but the map holds " +
                               (stars == 0 ? std::string("none") : "only " + std::to_string(stars)) +
                               " that the hero can collect";
            if (starsCovered > 0) text += " (" + std::to_string(starsCovered) + " more under a start cell)";
            report.Error(scan.FieldAt(StarsField), text + ": the exit never opens");
        }
    }
    field.starsNeeded = needed;

    // The title line: "Level", the number, ": " and the name, centred on row 23.
    const std::string title = play::LevelTitle(static_cast<float>(levelNumber), values.levelName);
    // The whole title is measured, number included, so a name that just fits at level 9 is one
    // character too long at level 10.
    if (title.size() > static_cast<std::size_t>(Columns) && scan.HasField(NameField)) {
        report.Warn(scan.FieldAt(NameField), "the title line \"" + Shown(title, 60) + "\" has " +
                                                 std::to_string(title.size()) +
                                                 " characters: it runs past row 23 into the status lines");
    }

    // Without a hero on the map `check.field` is left unset, so a caller has to look whether there
    // is a field before using it.
    if (hero) {
        field.heroRow = hero->row;
        field.heroColumn = hero->column;
        check.field = field;
    }
    return check;
}

}  // namespace checker
