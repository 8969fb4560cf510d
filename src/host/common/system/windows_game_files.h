#pragma once
// The game's files on Windows (console::GameFiles), as PosixGameFiles is on a
// POSIX disk: the names are UTF-8 here and UTF-16 to the system, which finds
// them in any letter case itself; plain files only are read; the score file
// is replaced crash-safely (a temporary file beside it, flushed to the disk,
// then MoveFileExW with replace and write-through) under a LockFileEx lock
// that two games in one folder share; a link or junction in the score file's
// place is never followed to a file of another name. Every failure is told in
// the POSIX class's sentences, with the system's own reason text. Windows only.

#include <cstdint>
#include <functional>
#include <string>

#include "console/game_files.h"
#include "host/common/system/posix_game_files.h"

namespace host::common::inline system {

class WindowsGameFiles : public console::GameFiles {
public:
    // `proceed`: as PosixGameFiles's.
    explicit WindowsGameFiles(std::function<bool(ReplaceStep)> proceed = {}) : proceed_(std::move(proceed)) {}

    std::string Find(const std::string& name) override;
    console::FileResult Open(const std::string& path, std::unique_ptr<console::FileInput>& file) override;
    console::FileResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
    console::FileResult Replace(const std::string& path, std::string_view bytes) override;
    console::FileResult Write(const std::string& path, std::string_view bytes) override;
    bool SameFile(const std::string& first, const std::string& second) override;
    // An exclusive LockFileEx lock on "<name>.lock" beside the file the path
    // leads to, waited for at most LockWaitMs.
    console::FileResult Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) override;

    const std::string& LastFailure() const { return lastFailure_; }
    void OnFailure(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }
    std::uint64_t FilesOpened() const { return filesOpened_; }

private:
    bool Proceed(ReplaceStep step) const { return !proceed_ || proceed_(step); }
    console::FileResult Failed(console::FileResult result, std::string why);

    std::function<bool(ReplaceStep)> proceed_;
    std::function<void(const std::string&)> tell_;
    std::string lastFailure_;
    std::uint64_t filesOpened_ = 0;
};

}  // namespace host::common::system
