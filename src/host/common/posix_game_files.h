#pragma once
// The game's files on a POSIX file system (console::GameFiles): names found
// as the game's own system found them, whatever their letter case, plain
// files opened and read, and the score file replaced crash-safely. The only
// place where the game's files meet the operating system.

#include <functional>
#include <string>

#include "console/game_files.h"

namespace host::common {

// The steps of a crash-safe replace, in their order.
enum class ReplaceStep {
    CreateTemporary,  // a new file beside the old one
    WriteTemporary,
    SyncTemporary,  // the new contents on the disk
    CloseTemporary,
    Rename,  // the new file takes the old one's name
    SyncDirectory,
};

class PosixGameFiles : public console::GameFiles {
public:
    // `proceed`, when given, is asked before each step of every replace; false
    // stops the replace there, as a crash or a failing disk would at that
    // moment, and the replace reports CannotWrite.
    explicit PosixGameFiles(std::function<bool(ReplaceStep)> proceed = {}) : proceed_(std::move(proceed)) {}

    std::string Find(const std::string& name) override;
    console::FileResult Open(const std::string& path, std::unique_ptr<std::istream>& file) override;
    console::FileResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
    console::FileResult Replace(const std::string& path, std::string_view bytes) override;
    console::FileResult Write(const std::string& path, std::string_view bytes) override;
    bool SameFile(const std::string& first, const std::string& second) override;

private:
    bool Proceed(ReplaceStep step) const { return !proceed_ || proceed_(step); }

    std::function<bool(ReplaceStep)> proceed_;
};

}  // namespace host::common
