#include "play/level_files.h"

#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "console/game_files.h"

namespace play {

namespace {

constexpr int EndOfFile = console::FileInput::End;

// Appends a character to a field unless it is already full.
void Keep(std::string& text, char c, FieldInfo& info) {
    if (text.size() < MaxFieldLength) {
        text += c;
    } else {
        info.cut = true;
    }
}

}  // namespace

FieldReader::FieldReader(console::FileInput& in) : in_(in) {}

// A read that fails (a failing disk, a file that cannot be read at all) ends
// the file there, as its end would, and the input remembers it.
int FieldReader::Peek() { return in_.Peek(); }

void FieldReader::Advance() {
    const int c = in_.Take();
    if (c == EndOfFile) return;
    ++position_.offset;
    if (c == '\n') {
        ++position_.line;
        position_.column = 1;
    } else {
        ++position_.column;
    }
}

bool FieldReader::AtEnd() {
    while (Peek() == ' ') {
        Advance();
        ++pendingBlanks_;
    }
    return Peek() == EndOfFile;
}

bool FieldReader::StartField(FieldInfo& info) {
    const bool atEnd = AtEnd();
    info.blanksBefore = pendingBlanks_;
    pendingBlanks_ = 0;
    info.begin = position_;
    info.contentEnd = position_;
    info.end = position_;
    return !atEnd;
}

// At a carriage return: it and a line feed right behind it end the field.
void FieldReader::TakeLineEnd(FieldInfo& info) {
    Advance();
    if (Peek() == '\n') Advance();
    info.endedBy = FieldEnd::LineEnd;
}

// Behind a closing quote, up to and including the next comma or line end.
void FieldReader::FinishAfterQuote(FieldInfo& info) {
    for (;;) {
        const int c = Peek();
        if (c == EndOfFile) {
            info.endedBy = FieldEnd::FileEnd;
            return;
        }
        if (c == ',') {
            Advance();
            info.endedBy = FieldEnd::Comma;
            return;
        }
        if (c == '\r') {
            TakeLineEnd(info);
            return;
        }
        if (c == '\n') {
            info.loneLineFeed = true;
        } else if (c != ' ') {
            // Text glued to the closing quote is no field of its own.
            info.textAfterQuote = true;
        }
        Advance();
    }
}

std::optional<TextField> FieldReader::ReadTextField() {
    // A field that a failing read cut short is no field.
    auto field = ReadTextFieldUpToFailure();
    if (in_.Failed()) return std::nullopt;
    return field;
}

std::optional<NumberField> FieldReader::ReadNumberField() {
    auto field = ReadNumberFieldUpToFailure();
    if (in_.Failed()) return std::nullopt;
    return field;
}

std::optional<TextField> FieldReader::ReadTextFieldUpToFailure() {
    TextField field;
    FieldInfo& info = field.info;
    if (!StartField(info)) return std::nullopt;

    if (Peek() == '"') {
        info.quoted = true;
        Advance();
        for (;;) {
            const int c = Peek();
            if (c == EndOfFile) {
                info.quoteUnclosed = true;
                break;
            }
            Advance();
            if (c == '"') break;
            Keep(field.text, static_cast<char>(c), info);
        }
        info.contentEnd = position_;
        if (info.quoteUnclosed) {
            info.endedBy = FieldEnd::FileEnd;
        } else {
            FinishAfterQuote(info);
        }
        info.end = position_;
        return field;
    }

    for (;;) {
        const int c = Peek();
        if (c == EndOfFile || c == ',' || c == '\r') {
            info.contentEnd = position_;
            if (c == EndOfFile) {
                info.endedBy = FieldEnd::FileEnd;
            } else if (c == ',') {
                Advance();
                info.endedBy = FieldEnd::Comma;
            } else {
                TakeLineEnd(info);
            }
            break;
        }
        Advance();
        // Deliberate (quirks: CR LF fields): a line feed alone is no line end,
        // so a file saved with line feeds only runs its rows together.
        if (c == '\n') {
            info.loneLineFeed = true;
        } else if (c == '\0') {
            info.nulDropped = true;
        } else {
            Keep(field.text, static_cast<char>(c), info);
        }
    }
    info.end = position_;

    // Deliberate (quirks: CR LF fields): an unquoted map row loses its leading
    // blanks and is drawn shifted left; level makers quote a row to keep them.
    std::string& text = field.text;
    std::size_t front = 0;
    while (front < text.size() && (text[front] == ' ' || text[front] == '\t')) ++front;
    std::size_t back = text.size();
    while (back > front && text[back - 1] == ' ') --back;
    info.leadingBlanksDropped = front > 0;
    info.trailingBlanksDropped = back < text.size();
    text = text.substr(front, back - front);
    return field;
}

std::optional<NumberField> FieldReader::ReadNumberFieldUpToFailure() {
    NumberField field;
    FieldInfo& info = field.info;
    if (!StartField(info)) return std::nullopt;

    for (;;) {
        const int c = Peek();
        if (c == EndOfFile || c == ',' || c == '\r' || c == ' ') {
            info.contentEnd = position_;
            if (c == ' ') {
                while (Peek() == ' ') Advance();
            }
            const int after = Peek();
            if (after == EndOfFile) {
                info.endedBy = FieldEnd::FileEnd;
            } else if (after == ',') {
                Advance();
                info.endedBy = FieldEnd::Comma;
            } else if (after == '\r') {
                TakeLineEnd(info);
            } else {
                info.endedBy = FieldEnd::Blank;
            }
            break;
        }
        Advance();
        if (c == '\n') {
            info.loneLineFeed = true;
        } else if (c == '\0') {
            info.nulDropped = true;
        } else {
            Keep(field.text, static_cast<char>(c), info);
        }
    }
    info.end = position_;

    if (field.text.empty()) {
        field.form = NumberForm::Empty;
        return field;
    }
    const console::DecimalNumber number = console::ReadDecimalNumber(field.text);
    field.negative = number.negative;
    switch (number.kind) {
        case console::DecimalNumber::Kind::NotANumber:
            field.form = NumberForm::NotANumber;
            break;
        case console::DecimalNumber::Kind::OutOfRange:
            field.form = NumberForm::OutOfRange;
            break;
        case console::DecimalNumber::Kind::Number:
            field.value = number.value;
            field.form = number.length == field.text.size() ? NumberForm::Number : NumberForm::TrailingText;
            break;
    }
    return field;
}

std::optional<std::string> FieldReader::ReadText() {
    auto field = ReadTextField();
    if (!field) return std::nullopt;
    return std::move(field->text);
}

std::optional<float> FieldReader::ReadNumber() {
    auto field = ReadNumberField();
    if (!field) return std::nullopt;
    return field->value;
}

namespace {

// The next text of a level file; a file that ends first is a failed read.
std::optional<std::string> NeedText(console::ErrorTrap& trap, FieldReader& reader) {
    auto text = reader.ReadText();
    if (!text) trap.Fail(reader.ReadFailed() ? console::PathFileAccessError : console::InputPastEnd);
    return text;
}

// The next number; one too large for the game's numbers is a failed read too.
std::optional<float> NeedNumber(console::ErrorTrap& trap, FieldReader& reader) {
    auto field = reader.ReadNumberField();
    if (!field) {
        trap.Fail(reader.ReadFailed() ? console::PathFileAccessError : console::InputPastEnd);
        return std::nullopt;
    }
    if (field->form == NumberForm::OutOfRange) {
        trap.Fail(console::Overflow);
        return std::nullopt;
    }
    return field->value;
}

// The 23 texts of a level file in their order: the map rows, then the name.
std::array<std::string*, MapRows + 1> TextFields(GameState& state) {
    std::array<std::string*, MapRows + 1> fields{};
    for (std::size_t i = 0; i < state.levelMap.size(); ++i) fields[i] = &state.levelMap[i];
    fields[MapRows] = &state.levelName;
    return fields;
}

}  // namespace

void ReadLevelIndex(Game& game, console::FileInput& in) {
    console::ErrorTrap& trap = game.console.Trap();
    GameState& state = game.state;
    trap.Shared([&] {
        state.levelIndex.clear();
        state.levelCount = 0;
        FieldReader reader(in);
        const auto count = reader.ReadNumberField();
        if (!count) {
            trap.Fail(console::InputPastEnd);
            return;
        }
        // Chosen (quirks: the index's count): the count only says how many names
        // to look for. The index holds the names actually there, never more than
        // the count (a fraction counts whole levels only), and a count that is no
        // number or below 1 none.
        int wanted = 0;
        if (count->form == NumberForm::OutOfRange) {
            wanted = count->negative ? 0 : MaxLevelCount;
        } else if (count->value >= 1) {
            wanted = count->value >= static_cast<float>(MaxLevelCount)
                         ? MaxLevelCount
                         : static_cast<int>(std::floor(count->value));
        }
        for (int i = 0; i < wanted; ++i) {
            auto name = reader.ReadText();
            if (!name) {
                trap.Fail(reader.ReadFailed() ? console::PathFileAccessError : console::InputPastEnd);
                return;
            }
            state.levelIndex.push_back(std::move(*name));
            state.levelCount = static_cast<float>(state.levelIndex.size());
        }
    });
    in.Close();
}

void ReadLevelFile(Game& game, float levelNumber) {
    console::ErrorTrap& trap = game.console.Trap();
    GameState& state = game.state;
    trap.Shared([&] {
        // An entry beyond the index, or an empty one, names no file that opens.
        const auto entry = console::RoundHalfEven(levelNumber);
        if (!entry || *entry < 1 || static_cast<std::size_t>(*entry) > state.levelIndex.size()) {
            trap.Fail(console::FileNotFound);
            return;
        }
        std::unique_ptr<console::FileInput> file;
        if (const int failure =
                console::OpenGameFile(game.console.Files(),
                                      state.levelIndex[static_cast<std::size_t>(*entry - 1)], file)) {
            trap.Fail(failure);
            return;
        }
        // Deliberate (quirks: the level left over): each field replaces the old
        // value as soon as it is read, so a file that ends early leaves the rest
        // of the last level in place, and a missing level replays the one before
        // under the new number.
        FieldReader reader(*file);
        for (std::string* field : TextFields(state)) {
            auto text = NeedText(trap, reader);
            if (!text) return;
            *field = std::move(*text);
        }
        for (float* field : {&state.heroStartRow, &state.heroStartColumn, &state.enemyStartRow,
                             &state.enemyStartColumn, &state.starsRequired}) {
            const auto value = NeedNumber(trap, reader);
            if (!value) return;
            *field = *value;
        }
    });
}

}  // namespace play
