// A level index as players write it, damaged any way: the index reader must
// keep at most as many names as the count asks for and the file holds, and the
// field reader under it must move on with every field and end with the file.

#include <string>

#include "fuzz/fuzz_support.h"
#include "play/level_files.h"
#include "support/test_host.h"

namespace fuzz {

namespace {

// Reads the whole input as fields, alternating texts and numbers as a level
// file does, and checks that every field moves the reader on.
void ReadAllFields(std::string_view text) {
    console::TextInput in{std::string(text)};
    play::FieldReader reader(in);
    std::uint64_t lastEnd = 0;
    std::size_t fields = 0;
    while (!reader.AtEnd()) {
        // A field consumes at least one character, so there are never more fields than bytes.
        FUZZ_CHECK(fields <= text.size());
        if (fields > text.size()) return;
        play::FieldInfo info;
        if (fields % 3 == 2) {
            const auto number = reader.ReadNumberField();
            FUZZ_CHECK(number.has_value());
            if (!number) return;
            info = number->info;
            FUZZ_CHECK(number->text.size() <= play::MaxFieldLength);
            if (number->form == play::NumberForm::Empty || number->form == play::NumberForm::NotANumber ||
                number->form == play::NumberForm::OutOfRange) {
                FUZZ_CHECK(number->value == 0);
            }
        } else {
            const auto field = reader.ReadTextField();
            FUZZ_CHECK(field.has_value());
            if (!field) return;
            info = field->info;
            FUZZ_CHECK(field->text.size() <= play::MaxFieldLength);
        }
        FUZZ_CHECK(info.begin.offset >= lastEnd);
        FUZZ_CHECK(info.begin.offset <= info.contentEnd.offset);
        FUZZ_CHECK(info.contentEnd.offset <= info.end.offset);
        FUZZ_CHECK(info.end.offset > info.begin.offset);
        FUZZ_CHECK(info.end.offset <= text.size());
        FUZZ_CHECK(reader.Position().offset == info.end.offset);
        lastEnd = info.end.offset;
        ++fields;
    }
    FUZZ_CHECK(!reader.ReadText().has_value());
    FUZZ_CHECK(!reader.ReadNumber().has_value());
}

}  // namespace

int LevelIndexInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = AsText(data, size);

    testsupport::TestHost host;
    play::Game game(host);
    game.state.levelIndex = {"OLD.LEV"};
    game.state.levelCount = 1;
    console::TextInput in{std::string(text)};
    play::ReadLevelIndex(game, in);

    const play::GameState& state = game.state;
    FUZZ_CHECK(state.levelCount == static_cast<float>(state.levelIndex.size()));
    FUZZ_CHECK(state.levelIndex.size() <= static_cast<std::size_t>(play::MaxLevelCount));
    // Every name came from the file: together they can never be longer than it.
    std::size_t nameBytes = 0;
    for (const std::string& name : state.levelIndex) {
        FUZZ_CHECK(name.size() <= play::MaxFieldLength);
        nameBytes += name.size();
    }
    FUZZ_CHECK(nameBytes <= text.size());

    ReadAllFields(text);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::LevelIndexInput)
