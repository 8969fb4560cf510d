// The game directory's own files: the part of OwnFiles that reads the level
// index with the game's field reader. A file of its own, so that the window
// module, which only asks OwnFiles, takes in none of the game's readers.

#include "host/common/system/own_files.h"

#include <memory>

#include "frontend/logo.h"
#include "play/level_files.h"
#include "scores/score_table.h"

namespace host::common::inline system {

void OwnFiles::AddGameDirectory(console::GameFiles& files, const std::string& indexName) {
    Add(files, scores::ScoreFileName);
    Add(files, frontend::LogoFileName);
    Add(files, indexName);
    std::unique_ptr<console::FileInput> index;
    if (console::OpenGameFile(files, indexName, index) != 0) return;
    // Every name the index holds after its count, whatever the count says.
    play::FieldReader reader(*index);
    if (!reader.ReadTextField()) return;
    for (int names = 0; names < play::MaxLevelCount && !reader.AtEnd(); ++names) {
        const auto name = reader.ReadText();
        if (!name) return;
        Add(files, *name);
    }
}

}  // namespace host::common::system
