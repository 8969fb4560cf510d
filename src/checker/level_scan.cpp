/*
 * Reads a level file in one pass, up to 23 text fields and then up to five numbers, and judges
 * most of its form afterwards. Reading stops for good at the first field that cannot be had or the
 * first number that is too large. ScanLevelFile keeps the fields beside their places in the file
 * and then goes through them in file order, because a comma that cuts a row or the name registers
 * itself with the report as the cause of the warnings and errors added after it. CellAt and
 * FieldAt later turn map cells and field numbers back into file positions.
 */
#include "checker/level_scan.h"

#include <map>

namespace checker {

namespace {

// The text is appended straight after the code number, hence the leading blank: code 26 reads
// "character code 26 (Ctrl+Z, an old end-of-file mark)". Other codes add nothing.
std::string ControlName(unsigned char code) {
    switch (code) {
        case 9:
            return " (a tab)";
        case 10:
            return " (a line feed)";
        case 13:
            return " (a carriage return)";
        case 26:
            return " (Ctrl+Z, an old end-of-file mark)";
        default:
            return "";
    }
}

// "the comma at line 5, column 11".
std::string CommaAt(const play::FilePosition& at) {
    return "the comma at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// Whether nothing but line ends, blanks, tabs and end-of-file marks is left.
bool OnlySpaceFrom(const std::string& content, std::uint64_t offset) {
    for (std::uint64_t i = offset; i < content.size(); ++i) {
        const char c = content[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x1a') return false;
    }
    return true;
}

// `controlSeen` is shared by all map rows of one file, so a control code is reported where it is
// first drawn and not again in later rows.
void ReportRowForm(const std::string& content, int row, const ScannedRow& scanned, FileReport& report,
                   std::map<unsigned char, bool>& controlSeen) {
    const play::TextField& field = scanned.field;
    const play::FieldInfo& info = field.info;
    const std::string label = LevelFieldName(row);
    ReportTextForm(content, field, label, report);
    // A comma in row 5, for example, makes the rest of that line map row 6, and the old row 6
    // becomes row 7.
    if (!info.quoted && info.endedBy == play::FieldEnd::Comma) {
        report.Warn(info.contentEnd, label + " ends at this comma: the rest of the line is read as " +
                                         LevelFieldName(row + 1) +
                                         " and every later field moves on by one; write the row in double "
                                         "quotes to keep the comma");
        // The comma's own warning has to go in before the comma is named as the cause; the other
        // way round it would be said to follow from itself.
        report.FollowsFrom(info.contentEnd, CommaAt(info.contentEnd));
    }
    // Two counts add up to the shift: 2 in `blanksBefore` and 1 in `trimmedFront` put the row 3
    // columns too far left. A row with no text left has nothing to shift and gets no warning.
    const std::uint64_t dropped = info.blanksBefore + scanned.places.trimmedFront;
    if (!info.quoted && dropped > 0 && !field.text.empty()) {
        const std::string what = scanned.places.tabTrimmed ? "blanks or tabs" : "blanks";
        report.Warn(BlanksStart(info), label + " begins with " + std::to_string(dropped) + " " + what +
                                           ", which the game drops: the row is drawn " +
                                           Counted(static_cast<long long>(dropped), "column") +
                                           " too far left; write it in double quotes to keep them");
    }
    if (field.text.size() > static_cast<std::size_t>(play::MapColumns)) {
        const std::string cut = field.text.substr(play::MapColumns);
        // Index 40 is the 41st character, the first one not drawn. When `charAt` holds no place
        // for it, the start of the field stands in, since indexing past the end would be
        // undefined.
        const auto at = scanned.places.charAt.size() > static_cast<std::size_t>(play::MapColumns)
                            ? scanned.places.charAt[play::MapColumns]
                            : info.begin;
        report.Warn(at, label + " has " + std::to_string(field.text.size()) +
                            " characters: the game draws the first 40 and never shows \"" + Shown(cut, 20) +
                            "\"");
    }
    // Characters past column 40 are never drawn, so control characters among them are left out.
    const std::size_t shown = std::min<std::size_t>(field.text.size(), play::MapColumns);
    for (std::size_t i = 0; i < shown; ++i) {
        // Without the cast, bytes from 128 up would be negative where char is signed and would
        // pass for control characters.
        const auto code = static_cast<unsigned char>(field.text[i]);
        // The test against 32 comes first, so the lookup, which adds a missing code as false, runs
        // only for codes 0 to 31.
        if (code >= 32 || controlSeen[code]) continue;
        controlSeen[code] = true;
        const auto at = i < scanned.places.charAt.size() ? scanned.places.charAt[i] : info.begin;
        report.Warn(at, label + " holds character code " + std::to_string(code) + ControlName(code) +
                            ", a control character: the game shows it as a glyph that blocks like a wall");
    }
}

// Takes no `controlSeen`: the name gets its own control character warning even when a map row
// already had one for the same code, but only for the first such character in it.
void ReportNameForm(const std::string& content, const ScannedRow& scanned, FileReport& report) {
    const play::TextField& field = scanned.field;
    const play::FieldInfo& info = field.info;
    const std::string label = LevelFieldName(NameField);
    ReportTextForm(content, field, label, report);
    if (!info.quoted && info.endedBy == play::FieldEnd::Comma) {
        report.Warn(info.contentEnd, label + " ends at this comma: the rest of the line is read as " +
                                         LevelFieldName(NameField + 1) +
                                         "; write the name in double quotes to keep the comma");
        report.FollowsFrom(info.contentEnd, CommaAt(info.contentEnd));
    }
    for (std::size_t i = 0; i < field.text.size(); ++i) {
        const auto code = static_cast<unsigned char>(field.text[i]);
        if (code >= 32) continue;
        const auto at = i < scanned.places.charAt.size() ? scanned.places.charAt[i] : info.begin;
        report.Warn(at, label + " holds character code " + std::to_string(code) + ControlName(code) +
                            ", a control character: the title line shows it as a glyph");
        break;
    }
}

}  // namespace

std::string LevelFieldName(int field) {
    if (field >= 1 && field <= play::MapRows) return "map row " + std::to_string(field);
    switch (field) {
        case NameField:
            return "the level name";
        case HeroRowField:
            return "the hero's start row";
        case HeroColumnField:
            return "the hero's start column";
        case EnemyRowField:
            return "the enemy's start row";
        case EnemyColumnField:
            return "the enemy's start column";
        case StarsField:
            return "the number of stars required";
        default:
            return "field " + std::to_string(field);
    }
}

// Expects `first` from 1 to 28. With 25 the parts are "the hero's start column and the enemy's
// start cell" and "the number of stars required"; past 28 the text is empty.
std::string MissingFieldsText(int first) {
    std::vector<std::string> parts;
    if (first <= play::MapRows) {
        parts.push_back(first == play::MapRows ? "map row 22"
                                               : "map rows " + std::to_string(first) + " to 22");
    }
    if (first <= NameField) parts.push_back("the level name");
    // The four start fields, 24 to 27, are worded together, and the wording depends on where the
    // gap begins. The order of the tests matters: the third is reached only by 26, since lower
    // numbers were taken above.
    if (first <= HeroRowField) {
        parts.push_back("the start cells of the hero and the enemy");
    } else if (first == HeroColumnField) {
        parts.push_back("the hero's start column and the enemy's start cell");
    } else if (first <= EnemyRowField) {
        parts.push_back("the enemy's start cell");
    } else if (first == EnemyColumnField) {
        parts.push_back("the enemy's start column");
    }
    if (first <= StarsField) parts.push_back("the number of stars required");
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part is joined with "and", the ones before it with commas; a single part gets
        // neither.
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// A column below 1 is answered like one past the end of the row, with the end of the row's
// content.
play::FilePosition LevelScan::CellAt(int row, int column) const {
    if (!HasRow(row)) return end;
    const ScannedRow& scanned = texts[static_cast<std::size_t>(row - 1)];
    const auto index = static_cast<std::size_t>(column - 1);
    if (column >= 1 && index < scanned.places.charAt.size()) return scanned.places.charAt[index];
    return scanned.field.info.contentEnd;
}

// A number that was too large is kept in `numbers` but not counted in `fieldsRead`. If field 26
// overflows, this still gives its place, while HasField(26) is false.
play::FilePosition LevelScan::FieldAt(int field) const {
    if (field >= 1 && field <= static_cast<int>(texts.size())) {
        return texts[static_cast<std::size_t>(field - 1)].field.info.begin;
    }
    const int number = field - HeroRowField;
    if (number >= 0 && number < static_cast<int>(numbers.size())) {
        return numbers[static_cast<std::size_t>(number)].info.begin;
    }
    return end;
}

LevelScan ScanLevelFile(const std::string& content, FileReport& report) {
    LevelScan scan;
    console::TextInput in(content);
    play::FieldReader reader(in);
    bool stopped = false;
    for (int field = 1; field <= NameField && !stopped; ++field) {
        auto text = reader.ReadTextField();
        if (!text) {
            stopped = true;
            break;
        }
        ScannedRow scanned;
        // The places must be worked out before the move on the next line, which leaves `*text`
        // without its contents.
        scanned.places = PlacesOf(content, *text);
        scanned.field = std::move(*text);
        scan.texts.push_back(std::move(scanned));
        ++scan.fieldsRead;
    }
    bool overflow = false;
    // `stopped` carries over from the loop above: a file that ends among its text fields has no
    // numbers read from it.
    for (int field = HeroRowField; field <= StarsField && !stopped; ++field) {
        auto number = reader.ReadNumberField();
        if (!number) {
            stopped = true;
            break;
        }
        // This error is made during reading and already names the fields that keep their old
        // values, starting with this one. `overflow` keeps the check for missing fields below from
        // reporting the same gap again.
        if (number->form == play::NumberForm::OutOfRange) {
            report.Error(number->info.begin,
                         LevelFieldName(field) + " \"" + Shown(number->text) +
                             "\" is too large for the game's numbers: the game stops reading the file here, "
                             "and " +
                             MissingFieldsText(field) + " keep the values of the level played before");
            scan.numbers.push_back(std::move(*number));
            overflow = true;
            stopped = true;
            break;
        }
        scan.numbers.push_back(std::move(*number));
        ++scan.fieldsRead;
    }
    scan.end = reader.Position();

    std::map<unsigned char, bool> controlSeen;
    int shortRows = 0;
    int firstShort = 0;
    // The rows are judged in file order, so that a cut row's comma is known as the cause before
    // the rows after it are reported.
    for (std::size_t i = 0; i < scan.texts.size(); ++i) {
        const int field = static_cast<int>(i) + 1;
        if (field == NameField) {
            ReportNameForm(content, scan.texts[i], report);
            continue;
        }
        ReportRowForm(content, field, scan.texts[i], report, controlSeen);
        if (scan.texts[i].field.text.size() < static_cast<std::size_t>(play::MapColumns)) {
            // Short rows are only counted here and share one warning, placed at the end of the
            // first of them. If rows 3 and 7 are short, it says "2 map rows are" and gives the
            // length of row 3.
            if (shortRows == 0) firstShort = field;
            ++shortRows;
        }
    }
    if (shortRows > 0) {
        const ScannedRow& first = scan.texts[static_cast<std::size_t>(firstShort - 1)];
        const std::string rows = shortRows == 1 ? "map row " + std::to_string(firstShort) + " is"
                                                : std::to_string(shortRows) + " map rows are";
        report.Warn(
            first.field.info.contentEnd,
            rows + " shorter than 40 characters (map row " + std::to_string(firstShort) + " has " +
                std::to_string(first.field.text.size()) +
                (first.field.info.trailingBlanksDropped ? " once the game drops its trailing blanks" : "") +
                "): the cells after the end of a row are empty floor");
    }
    for (std::size_t i = 0; i < scan.numbers.size(); ++i) {
        // Already reported as an error while reading.
        if (scan.numbers[i].form == play::NumberForm::OutOfRange) continue;
        ReportNumberForm(content, scan.numbers[i], LevelFieldName(HeroRowField + static_cast<int>(i)),
                         report);
    }

    // With 12 fields read, the text names what is missing from field 13 on: "map rows 13 to 22,
    // the level name" and so forth.
    if (!overflow && scan.fieldsRead < LevelFieldCount) {
        if (scan.fieldsRead == 0) {
            report.Error(scan.end,
                         "the file holds no fields: the game keeps every value of the level played "
                         "before it");
        } else {
            report.Error(scan.end, "the file ends after " + std::to_string(scan.fieldsRead) +
                                       " of its 28 fields: " + MissingFieldsText(scan.fieldsRead + 1) +
                                       " keep the values of the level played before it");
        }
    }
    // Only a file whose 28 fields were all taken can have a surplus. Trailing line ends, blanks,
    // tabs and end-of-file marks are no reason for a warning.
    if (scan.fieldsRead == LevelFieldCount && !reader.AtEnd() &&
        !OnlySpaceFrom(content, reader.Position().offset)) {
        report.Warn(reader.Position(),
                    "the game reads nothing after the 28th field: the rest of the file is ignored");
    }
    return scan;
}

}  // namespace checker
