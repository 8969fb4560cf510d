#pragma once
// The game's files in the page: the game plays in a directory of the wasm
// module's memory file system, which the page fills before the game starts
// (the bundled levels and logo, or the player's own, and the score table kept
// in the browser). Files there behave as on a POSIX disk; a score table the
// game has saved is also handed to the page, which keeps it in the browser's
// storage so that it outlives the page. Before the game reads its score table
// again to save it, the page holds the lock that every tab of the set shares
// and puts the table other tabs kept meanwhile in place; it lets go once the
// new table is kept.

#include <memory>
#include <string>
#include <string_view>

#include "host/common/system/posix_game_files.h"

namespace host::web {

class WebGameFiles : public common::PosixGameFiles {
public:
    // After the replace, the page is given the file's name (without its
    // directory) and its new contents.
    console::FileResult Replace(const std::string& path, std::string_view bytes) override;
    console::FileResult Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) override;
};

}  // namespace host::web
