/*
 * Turns what the field reader noted about a field into places in the file and into findings in
 * plain words. The file's bytes are walked again from the field's beginning, one at a time, so
 * that offset, line and column move together and an editor can jump to the result. PlacesOf must
 * drop and trim the same characters as the reader did, or its places would no longer match the
 * field's text. The two reporting functions look at the reader's flags and search for the
 * offending byte only when a flag is set.
 */
#include "checker/field_places.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace checker {

namespace {

// Only a line feed starts a new line; a carriage return takes a column like any other byte. Lines
// and columns count from 1, while the offset indexes the content from 0.
void Step(play::FilePosition& at, char byte) {
    ++at.offset;
    if (byte == '\n') {
        ++at.line;
        at.column = 1;
    } else {
        ++at.column;
    }
}

// The lines a field's characters stand on; a field that ends right after a
// line feed has nothing on the line where it ends.
std::string LinesText(const play::FieldInfo& info) {
    const std::uint64_t lines = info.contentEnd.line - info.begin.line + (info.contentEnd.column > 1 ? 1 : 0);
    return Counted(static_cast<long long>(std::max<std::uint64_t>(lines, 1)), "line");
}

constexpr const char* SaveWithCrLf = "save the file with CR LF line ends";

}  // namespace

// Gives one place for each character kept. Offsets are held within the content's size, so a field
// can't lead to a read past its end.
TextPlaces PlacesOf(const std::string& content, const play::TextField& field) {
    TextPlaces places;
    const play::FieldInfo& info = field.info;
    play::FilePosition at = info.begin;
    const std::uint64_t stop = std::min<std::uint64_t>(info.contentEnd.offset, content.size());
    if (info.quoted) {
        Step(at, '"');
        // A closed field's content ends just behind its closing quote, so that quote is left out:
        // with the opening quote at offset 10 and the end at 14, the characters stand at 11 and
        // 12. An unclosed field has no such quote and runs to the end.
        const std::uint64_t last = info.quoteUnclosed ? stop : (stop > 0 ? stop - 1 : 0);
        while (at.offset < last) {
            const char c = content[at.offset];
            if (places.charAt.size() < play::MaxFieldLength) places.charAt.push_back(at);
            Step(at, c);
        }
        // Quoted text keeps its blanks, line feeds and NULs, so nothing is trimmed and
        // trimmedFront stays 0.
        return places;
    }
    std::vector<play::FilePosition> kept;
    std::string keptText;
    while (at.offset < stop) {
        const char c = content[at.offset];
        // Line feeds and NULs are not part of an unquoted field's text, but they are still stepped
        // over, so the characters behind them keep their true places. The length limit applies
        // before trimming: blanks at the front use up part of it.
        if (c != '\n' && c != '\0' && kept.size() < play::MaxFieldLength) {
            kept.push_back(at);
            keptText += c;
        }
        Step(at, c);
    }
    std::size_t front = 0;
    // Blanks and tabs go from the front but only blanks from the back, so a tab at the end stays
    // in the text. For blank, tab, A, B, blank, front is 2 and back is 4, which leaves the places
    // of A and B.
    while (front < keptText.size() && (keptText[front] == ' ' || keptText[front] == '\t')) {
        if (keptText[front] == '\t') places.tabTrimmed = true;
        ++front;
    }
    std::size_t back = keptText.size();
    while (back > front && keptText[back - 1] == ' ') --back;
    places.trimmedFront = front;
    places.charAt.assign(kept.begin() + static_cast<std::ptrdiff_t>(front),
                         kept.begin() + static_cast<std::ptrdiff_t>(back));
    return places;
}

std::optional<play::FilePosition> FindByte(const std::string& content, const play::FilePosition& from,
                                           std::uint64_t toOffset, char wanted) {
    play::FilePosition at = from;
    // The search stops before toOffset or at the content's end, whichever comes first. `from` must
    // carry the right line and column for its offset, as the walk only counts on from them.
    const std::uint64_t stop = std::min<std::uint64_t>(toOffset, content.size());
    while (at.offset < stop) {
        const char c = content[at.offset];
        if (c == wanted) return at;
        Step(at, c);
    }
    return std::nullopt;
}

// The bytes passed over are not looked at, so the caller must know that no line feed stands among
// them.
play::FilePosition Along(const play::FilePosition& at, std::uint64_t count) {
    play::FilePosition moved = at;
    moved.offset += count;
    moved.column += count;
    return moved;
}

play::FilePosition BlanksStart(const play::FieldInfo& info) {
    // The blanks counted are held to column - 1, so the column never falls below 1: from column 5
    // with 3 blanks the result is column 2.
    play::FilePosition at = info.begin;
    // Blanks never cross a line, so they all stand in front of the field on its line.
    const std::uint64_t blanks = std::min<std::uint64_t>(info.blanksBefore, at.column - 1);
    at.offset -= blanks;
    at.column -= blanks;
    return at;
}

std::string WhatEnded(const play::FieldInfo& info) {
    const std::string place =
        "line " + std::to_string(info.contentEnd.line) + ", column " + std::to_string(info.contentEnd.column);
    // For a quoted field, contentEnd stands behind the closing quote and not at the separator, so
    // the comma or carriage return is named without a place.
    switch (info.endedBy) {
        case play::FieldEnd::Comma:
            return info.quoted ? "the next comma" : "the comma at " + place;
        case play::FieldEnd::LineEnd:
            return info.quoted ? "the next carriage return" : "the carriage return at " + place;
        case play::FieldEnd::Blank:
            return "the blank at " + place;
        case play::FieldEnd::FileEnd:
            break;
    }
    return "the end of the file";
}

// The checks don't exclude each other: one field can earn several findings, in this order.
void ReportTextForm(const std::string& content, const play::TextField& field, const std::string& label,
                    FileReport& report) {
    const play::FieldInfo& info = field.info;
    if (info.quoteUnclosed) {
        report.Error(info.begin, "the double quote that opens " + label +
                                     " is never closed: it takes in the whole rest of the file");
    }
    if (info.textAfterQuote) {
        const auto after = info.contentEnd;
        report.Warn(after, "the characters after the closing quote of " + label + " are skipped, up to " +
                               WhatEnded(info));
    }
    if (info.loneLineFeed) {
        // A line feed within the quotes is ordinary text, so for a quoted field the search begins
        // behind the closing quote and goes on to where the whole field ends.
        const auto lf = FindByte(content, info.quoted ? info.contentEnd : info.begin, info.end.offset, '\n');
        if (info.quoted) {
            report.Warn(lf.value_or(info.contentEnd),
                        "a lone line feed (LF without CR) ends no field: after the closing quote of " +
                            label + ", everything up to " + WhatEnded(info) + " is skipped; " + SaveWithCrLf);
        } else {
            report.Warn(lf.value_or(info.begin), "a lone line feed (LF without CR) ends no field: " + label +
                                                     " runs on over " + LinesText(info) + " up to " +
                                                     WhatEnded(info) + "; " + SaveWithCrLf);
        }
    }
    if (info.nulDropped) {
        const auto nul = FindByte(content, info.begin, info.contentEnd.offset, '\0');
        report.Warn(nul.value_or(info.begin), "NUL characters (code 0) in " + label +
                                                  " are dropped: the characters behind them move left");
    }
    if (info.cut) {
        report.Warn(info.begin, label + " is longer than " + std::to_string(play::MaxFieldLength) +
                                    " characters: the game skips the rest of it");
    }
}

void ReportNumberForm(const std::string& content, const play::NumberField& field, const std::string& label,
                      FileReport& report) {
    const play::FieldInfo& info = field.info;
    const std::string text = '"' + Shown(field.text) + '"';
    if (info.loneLineFeed) {
        const auto lf = FindByte(content, info.begin, info.contentEnd.offset, '\n');
        report.Warn(lf.value_or(info.begin), "a lone line feed (LF without CR) ends no field: " + label +
                                                 " runs on over " + LinesText(info) + " and reads as " +
                                                 text + "; " + SaveWithCrLf);
    }
    if (info.nulDropped) {
        const auto nul = FindByte(content, info.begin, info.contentEnd.offset, '\0');
        report.Warn(nul.value_or(info.begin), "NUL characters (code 0) in " + label + " are dropped");
    }
    if (info.cut) {
        report.Warn(info.begin, label + " is longer than " + std::to_string(play::MaxFieldLength) +
                                    " characters: the game skips the rest of it");
    }
    // At most one finding comes from the form, in addition to those above.
    switch (field.form) {
        case play::NumberForm::Number:
            break;
        case play::NumberForm::TrailingText:
            report.Warn(info.begin, label + " " + text + " is not a plain number: the game reads " +
                                        NumberShown(field.value) + " and ignores the rest");
            break;
        case play::NumberForm::NotANumber:
            report.Warn(info.begin, label + " " + text + " is not a number: the game reads 0");
            break;
        case play::NumberForm::Empty:
            report.Warn(info.begin, label + " is empty: the game reads 0");
            break;
        case play::NumberForm::OutOfRange:
            // Reported by the caller, which knows what the game does next.
            break;
    }
}

std::string NumberShown(float value) {
    // The finite test and the bound come before the cast, which is undefined for a value that long
    // long can't hold. Whole numbers take this way because %g keeps six digits: 1234567 would come
    // out as 1.23457e+06.
    if (std::isfinite(value) && std::fabs(value) < 1e9f && value == std::floor(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace checker
