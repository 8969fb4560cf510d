#pragma once
// Where the characters of a field stand in its file, and the findings that
// every kind of field can earn on reading: lone line feeds, NULs, quotes that
// never close or have text behind them, fields too long to keep, and numbers
// that are no numbers. The field reader says what happened to a field; this
// turns that into places an editor can jump to and into plain words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checker/report.h"
#include "play/level_files.h"

namespace checker {

// The place of every character of the field's text, in order, and how many
// blanks or tabs the reader removed from its front (the blanks skipped before
// the field not counted).
struct TextPlaces {
    std::vector<play::FilePosition> charAt;
    std::size_t trimmedFront = 0;
    bool tabTrimmed = false;
};
TextPlaces PlacesOf(const std::string& content, const play::TextField& field);

// The place of the first byte `wanted` within [from, to) of the file, walking
// from the place `from`; nothing when it is not there.
std::optional<play::FilePosition> FindByte(const std::string& content, const play::FilePosition& from,
                                           std::uint64_t toOffset, char wanted);
// The place `count` bytes further on along the same line.
play::FilePosition Along(const play::FilePosition& at, std::uint64_t count);
// The place where the blanks skipped before a field began.
play::FilePosition BlanksStart(const play::FieldInfo& info);

// "the comma at line 3, column 12", "the carriage return at ...", "the end of the file".
std::string WhatEnded(const play::FieldInfo& info);

// Findings for lone line feeds, NULs, quotes and overlong text of a text field.
void ReportTextForm(const std::string& content, const play::TextField& field, const std::string& label,
                    FileReport& report);
// The same for a number field, and whether it reads as a number at all.
void ReportNumberForm(const std::string& content, const play::NumberField& field, const std::string& label,
                      FileReport& report);

// A game number as it would be written: 3, -2, 2.5.
std::string NumberShown(float value);

}  // namespace checker
