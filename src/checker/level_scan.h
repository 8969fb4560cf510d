#pragma once
// One level file read field by field as the game reads it, remembering where
// every field and every map character stands in the file, with the findings
// about its form: lone line feeds, commas that cut rows or the name, leading
// blanks the game drops, rows shorter or longer than the map, control
// characters, numbers that are no numbers, fields missing at the end.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "checker/field_places.h"
#include "checker/report.h"
#include "play/game_state.h"
#include "play/level_files.h"

namespace checker {

// The fields of a level file, numbered from 1 as they follow each other.
constexpr int LevelFieldCount = 28;
constexpr int NameField = 23;
constexpr int HeroRowField = 24;
constexpr int HeroColumnField = 25;
constexpr int EnemyRowField = 26;
constexpr int EnemyColumnField = 27;
constexpr int StarsField = 28;

// "map row 5", "the level name", "the hero's start row", ...
std::string LevelFieldName(int field);

struct ScannedRow {
    play::TextField field;
    TextPlaces places;
};

struct LevelScan {
    std::vector<ScannedRow> texts;           // fields 1 to 23, as far as the file holds them
    std::vector<play::NumberField> numbers;  // fields 24 to 28, as far as the game reads them
    int fieldsRead = 0;                      // fields the game takes from this file
    play::FilePosition end;                  // where reading ended

    // The place of map cell (row, column): its character, or for a cell past
    // the end of a short row the end of that row; the end of the file for a
    // row the file does not hold.
    play::FilePosition CellAt(int row, int column) const;
    // The place of a field, or the end of the file when the file does not hold it.
    play::FilePosition FieldAt(int field) const;
    // Whether field `field` (1-28) comes from this file.
    bool HasField(int field) const { return field >= 1 && field <= fieldsRead; }
    // Whether map row `row` (1-22) comes from this file.
    bool HasRow(int row) const {
        return row >= 1 && row <= static_cast<int>(texts.size()) && row <= play::MapRows;
    }
};

LevelScan ScanLevelFile(const std::string& content, FileReport& report);

// A level file's fields `first` to 28 named in a short list, for a file that
// ends early: "map rows 13 to 22, the level name, ...".
std::string MissingFieldsText(int first);

}  // namespace checker
