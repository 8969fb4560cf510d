// A level file or an index, damaged any way, as the level editor opens it: it
// reads what the game reads, its lines on what a save changes fit its message
// row, what it writes it reads back as the same level with nothing to say,
// and writing that again gives the same bytes.

#include <string>

#include "editor/level_text.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

int EditorLevelInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(AsText(data, size));

    const editor::ReadLevel read = editor::ReadLevelText(bytes);
    for (const std::string& line : read.differences) FUZZ_CHECK(!line.empty() && line.size() <= editor::MostDifferenceChars);
    for (const std::string& row : read.level.rows) FUZZ_CHECK(row.size() == editor::MapColumns);
    FUZZ_CHECK(read.level.StarsRequired() >= 0 && read.level.StarsRequired() <= editor::MostStars);
    const std::string written = editor::LevelFileText(read.level);
    FUZZ_CHECK(read.differences.empty() == (written == bytes));
    const editor::ReadLevel again = editor::ReadLevelText(written);
    FUZZ_CHECK(again.differences.empty());
    FUZZ_CHECK(again.level.rows == read.level.rows);
    FUZZ_CHECK(again.level.title == read.level.title);
    FUZZ_CHECK(again.level.hero == read.level.hero && again.level.enemy == read.level.enemy);
    FUZZ_CHECK(again.level.StarsRequired() == read.level.StarsRequired());
    FUZZ_CHECK(editor::LevelFileText(again.level) == written);

    const editor::ReadIndex index = editor::ReadIndexText(bytes);
    const std::string indexText = editor::IndexFileText(index.names);
    FUZZ_CHECK(editor::ReadIndexText(indexText).names == index.names);
    FUZZ_CHECK(editor::IndexFileText(editor::ReadIndexText(indexText).names) == indexText);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::EditorLevelInput)
