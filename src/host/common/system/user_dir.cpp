/*
 * Chooses the directory the game plays in, fills it on first use and makes it the working
 * directory. UserGameDirPath builds the player's path and BundledDataDir picks the source of the
 * bundled files; PrepareUserGameDir then creates the one and copies from the other. A relative
 * executable path or bundled directory is resolved against the working directory, so both have to
 * be used before EnterGameDir changes it. Nothing is remembered between calls: whether the
 * directory is set up is read from the disk each time.
 */
#include "host/common/system/user_dir.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "host/common/program/path_text.h"

namespace host::common::inline system {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: toupper is undefined for a negative char, which a byte above 127 can
        // be.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Follows links, and a path that cannot be examined counts as no directory.
bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// What stands in the way of a directory at `dir`: the first name on the way
// that is a link leading nowhere, or that is no directory; empty when none is.
std::string WhyNoDirectory(const fs::path& dir) {
    fs::path way;
    // For "/a/b" this looks at "/", then "/a", then "/a/b", so the name reported is the first that
    // blocks the way.
    for (const fs::path& part : dir) {
        way /= part;
        std::error_code error;
        const fs::file_status own = fs::symlink_status(way, error);
        // A name that is merely missing blocks nothing, since it could have been created; the
        // caller then falls back on the system's own message.
        if (error || !fs::exists(own)) return {};
        if (fs::is_symlink(own)) {
            const fs::file_status target = fs::status(way, error);
            if (!fs::exists(target)) {
                std::error_code readError;
                const fs::path leadsTo = fs::read_symlink(way, readError);
                return '\'' + PathText(way) + "' is a link to '" + PathText(leadsTo) +
                       "', which does not exist";
            }
            if (!fs::is_directory(target))
                return '\'' + PathText(way) + "' is a link to something that is no directory";
        } else if (!fs::is_directory(own)) {
            return '\'' + PathText(way) + "' is no directory";
        }
    }
    return {};
}

}  // namespace

Result EnterGameDir(const std::string& dir) {
    std::error_code error;
    fs::current_path(PathFromText(dir), error);
    if (error) return Result::Failed("cannot change to the game directory '" + dir + "': " + error.message());
    return Result::Done();
}

ResultOf<std::string> UserGameDirPath(const char* xdgDataHome, const char* home) {
    fs::path base;
    // An empty or relative value fails this test and falls through to HOME. "/data" gives
    // "/data/vormlin", and a HOME of "/home/player" gives "/home/player/.local/share/vormlin".
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        base = xdgDataHome;
    } else if (home != nullptr && home[0] == '/') {
        base = fs::path(home) / ".local" / "share";
    } else if (home != nullptr && home[0] != '\0') {
        // Chosen (quirks: plain homes): taken from where the program happens to
        // start, the player's scores
        // would be kept in a different place every time.
        return Result::Failed("--user-dir: HOME is '" + std::string(home) +
                              "', not an absolute path; set HOME or XDG_DATA_HOME to one");
    } else {
        return Result::Failed("--user-dir: neither XDG_DATA_HOME nor HOME is set");
    }
    return (base / "vormlin").string();
}

std::string BundledDataDir(const std::string& executablePath, const std::string& installPrefix,
                           const std::string& installDataDir, const std::string& sourceDataDir) {
    std::error_code error;
    // Links are resolved here and in the prefix below, so that a program started through a link is
    // still compared by its real place.
    const fs::path executable = fs::weakly_canonical(executablePath, error);
    if (error || !executable.has_parent_path()) return sourceDataDir;
    const fs::path installedBin = fs::weakly_canonical(fs::path(installPrefix) / "bin", error);
    if (error) return sourceDataDir;
    if (executable.parent_path() == installedBin && IsDirectory(installDataDir)) return installDataDir;
    return sourceDataDir;
}

// A directory that cannot be read gives the same false as one without the file.
bool HoldsFileIgnoringCase(const std::string& dir, const std::string& name) {
    std::error_code error;
    fs::directory_iterator entries(PathFromText(dir), error);
    if (error) return false;
    // Stepped with an error code: a directory that fails while it is read ends
    // the search instead of throwing.
    while (entries != fs::directory_iterator()) {
        const fs::directory_entry& entry = *entries;
        if (SameIgnoringCase(PathText(entry.path().filename()), name)) {
            std::error_code typeError;
            // A directory of that name does not count. An entry whose type cannot be found out
            // does, because is_directory then answers false.
            if (!entry.is_directory(typeError)) return true;
        }
        entries.increment(error);
        if (error) return false;
    }
    return false;
}

namespace {

void CopyBundledFile(const fs::directory_entry& entry, const std::string& dir,
                     std::vector<std::string>& warnings) {
    std::error_code typeError;
    // Follows links, so a link to a regular file is copied as that file's contents; subdirectories
    // are passed over.
    if (!entry.is_regular_file(typeError)) return;
    const fs::path target = PathFromText(dir) / entry.path().filename();
    // The game finds its files in any letter case, so a player's "Level1.txt"
    // is the bundled "LEVEL1.TXT" and stays as it is.
    if (HoldsFileIgnoringCase(dir, PathText(entry.path().filename()))) return;
    std::error_code copyError;
    // skip_existing covers a file that appears after the check above: it is kept, and no error is
    // reported.
    fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, copyError);
    if (copyError) {
        warnings.push_back("cannot copy '" + PathText(entry.path()) + "' to '" + PathText(target) +
                           "': " + copyError.message());
    }
}

}  // namespace

Result PrepareUserGameDir(const std::string& dir, const std::string& bundledDir,
                          std::vector<std::string>& warnings) {
    std::error_code error;
    fs::create_directories(PathFromText(dir), error);
    // An existing directory is no error for create_directories, so later starts pass here too.
    if (error || !IsDirectory(PathFromText(dir))) {
        const std::string why = WhyNoDirectory(PathFromText(dir));
        return Result::Failed("cannot create the game directory '" + dir + "'" +
                              (!why.empty() ? ": " + why
                               : error      ? ": " + error.message()
                                            : std::string()));
    }
    // The index marks a finished setup, so bundled levels the player has deleted do not come back
    // while it is there.
    if (HoldsFileIgnoringCase(dir, DefaultLevelIndexName)) return Result::Done();

    fs::directory_iterator entries(PathFromText(bundledDir), error);
    if (error) {
        // The directory itself is usable by now, so missing levels are only warned about.
        warnings.push_back("cannot read the bundled levels in '" + bundledDir + "': " + error.message());
        return Result::Done();
    }
    while (entries != fs::directory_iterator()) {
        CopyBundledFile(*entries, dir, warnings);
        entries.increment(error);
        // Files copied before the listing failed stay in place.
        if (error) {
            warnings.push_back("cannot read the bundled levels in '" + bundledDir + "': " + error.message());
            break;
        }
    }
    return Result::Done();
}

}  // namespace host::common::system
