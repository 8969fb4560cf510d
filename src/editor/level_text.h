#pragma once
// A level as the editor holds it, and its files: a map of exactly 22 rows of 40
// cells, a title, two start cells and the stars the exit asks for. It is read
// from a level file's bytes with the game's own field reader, so it is the
// level the game would play, and written back in exactly the form the game
// reads (CR LF line ends, 22 rows of 40, fields in double quotes where they
// must be). What the game reads from a file and what the editor would write
// for it may differ (Unix line ends, a comma that cuts a row, a start cell off
// the map, a damaged file): reading says so, in one line each. Also the level
// index, read and written the same way. Pure text: no files, no screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/game_state.h"

namespace editor {

constexpr int MapRows = play::MapRows;
constexpr int MapColumns = play::MapColumns;
// The most stars a level of the editor asks for (the map holds 880 cells).
constexpr int MostStars = 999;
// The longest title the editor writes: what the title line shows behind "Level NN: ".
constexpr std::size_t MostTitleChars = 30;
// The character put where the map held one that no field of a level file can
// hold (a line end, a NUL, a double quote where it would end a quoted row):
// outside the tile catalogue, so it blocks like the character it replaces.
constexpr char UnwritableStandIn = '?';

struct Cell {
    int row = 1;     // 1 to 22
    int column = 1;  // 1 to 40
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct EditLevel {
    // Rows 1 to 22 are rows[0] to rows[21], each exactly 40 characters; a blank is floor.
    std::array<std::string, MapRows> rows;
    std::string title;
    Cell hero{2, 2};
    Cell enemy{21, 39};
    // The stars the exit asks for; nothing: as many as the map holds.
    std::optional<int> starsAsked;

    EditLevel();
    char At(Cell cell) const { return rows[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)]; }
    char& At(Cell cell) { return rows[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)]; }
    int StarsOnMap() const;
    // The number written into the file.
    int StarsRequired() const { return starsAsked.value_or(StarsOnMap()); }
    friend bool operator==(const EditLevel&, const EditLevel&) = default;
};

// A new level: walls all round, floor inside, the hero top left and the
// enemy bottom right with their glyphs, no title.
EditLevel WalledTemplate();

// The longest line on what a save changes: the editor's message row.
constexpr std::size_t MostDifferenceChars = 39;

struct ReadLevel {
    EditLevel level;
    // What the editor will save differently from the file, one line each of
    // at most MostDifferenceChars (none: saving writes the file's bytes again).
    std::vector<std::string> differences;
};

// The level the game reads from `bytes`. Fields the file does not hold take
// the template's values. The stars follow the map when the file asks for
// exactly as many as its map holds.
ReadLevel ReadLevelText(std::string_view bytes);

// The level file for `level`, byte for byte as the editor saves it.
std::string LevelFileText(const EditLevel& level);

// The game's view of `level`, for its drawing and the checker.
play::LevelData LevelDataOf(const EditLevel& level);

// `text` as one field of a level file or index (without its line end): in
// double quotes where it must be, characters no field can hold replaced.
std::string WrittenField(std::string text);

// A level index: the file names in playing order.
struct ReadIndex {
    std::vector<std::string> names;
    std::vector<std::string> differences;
};
ReadIndex ReadIndexText(std::string_view bytes);
std::string IndexFileText(const std::vector<std::string>& names);

// Whether a file's first field begins with a number, as an index's does.
bool LooksLikeAnIndex(std::string_view bytes);

}  // namespace editor
