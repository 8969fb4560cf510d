#pragma once
// The game's files on a POSIX file system (console::GameFiles): names found
// as the game's own system found them, whatever their letter case, plain
// files opened and read without ever waiting, and the score file replaced
// crash-safely under a lock that two games in one directory share. The only
// place where the game's files meet the operating system.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "console/game_files.h"

namespace host::common::inline system {

// The steps of a crash-safe replace, in their order.
enum class ReplaceStep {
    CreateTemporary,  // a new file beside the old one
    WriteTemporary,
    SyncTemporary,  // the new contents on the disk
    CloseTemporary,
    Rename,  // the new file takes the old one's name
    SyncDirectory,
};

// How long a save waits for another game's save to let go of the lock.
inline constexpr int LockWaitMs = 10000;

// Opens the file at `path` for reading as the game's files are opened: only
// a plain file (never a directory, a device or a FIFO), so that no read can
// wait. Done with `fd` open (the caller closes it); else `fd` is -1, and for
// CannotOpen errno tells why. For the key scripts the hosts read.
console::FileResult OpenPlainFileForReading(const std::string& path, int& fd);

class PosixGameFiles : public console::GameFiles {
public:
    // `proceed`, when given, is asked before each step of every replace; false
    // stops the replace there, as a crash or a failing disk would at that
    // moment, and the replace reports CannotWrite.
    explicit PosixGameFiles(std::function<bool(ReplaceStep)> proceed = {}) : proceed_(std::move(proceed)) {}

    std::string Find(const std::string& name) override;
    console::FileResult Open(const std::string& path, std::unique_ptr<console::FileInput>& file) override;
    console::FileResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) override;
    // Besides the base's rules: a link is followed only to a file of the
    // link's own name (in any letter case), so a link to a shared table is
    // kept while one to any other file leaves that file alone and fails; a
    // read-only file is not replaced; the temporary files that saves of
    // processes no longer running left beside it are removed.
    console::FileResult Replace(const std::string& path, std::string_view bytes) override;
    console::FileResult Write(const std::string& path, std::string_view bytes) override;
    bool SameFile(const std::string& first, const std::string& second) override;
    // The plain files (and links to them) of the current directory.
    std::vector<std::string> NamesInGameDir() override;
    // An advisory lock (flock) on "<name>.lock" beside the file the path
    // leads to, waited for at most LockWaitMs.
    console::FileResult Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) override;

    // Why the last Lock or Replace failed, in a few words for the player
    // ("'TOPSCORE.ASC' is read-only"); empty while none has.
    const std::string& LastFailure() const { return lastFailure_; }
    // Called with LastFailure() whenever a Lock or Replace fails.
    void OnFailure(std::function<void(const std::string&)> tell) { tell_ = std::move(tell); }

    // How many files were opened for reading (Open). The game's first is its
    // level index: a run that opened none did not find it.
    std::uint64_t FilesOpened() const { return filesOpened_; }

    // How many times a directory's entries were listed, for the measures.
    std::uint64_t DirectoryListings() const { return listings_; }

private:
    // The entries of one directory by their names in lower case (the first in
    // byte order of those that differ only in case), kept while the directory
    // is unchanged.
    struct Listing {
        dev_t device = 0;
        ino_t inode = 0;
        std::int64_t modifiedNs = 0;
        std::map<std::string, std::string> byLowerName;
    };

    bool Proceed(ReplaceStep step) const { return !proceed_ || proceed_(step); }
    console::FileResult Failed(console::FileResult result, std::string why);
    std::string MatchParts(const std::string& name);
    const Listing* ListingOf(const std::string& directory);
    void Forget(const std::string& path);

    std::function<bool(ReplaceStep)> proceed_;
    std::function<void(const std::string&)> tell_;
    std::string lastFailure_;
    std::map<std::string, Listing> listingsByDirectory_;
    std::uint64_t listings_ = 0;
    std::uint64_t filesOpened_ = 0;
};

}  // namespace host::common::system
