/*
 * Remembers a list of files and tells whether another path would reach one of them. Add notes a
 * name and the path it is found at; Replaced then compares a path with the notes by directory and
 * name, and by device and inode. Both sides go through ReachedPath first, so links and relative
 * paths come down to the same form. IsWithin is a separate test on path text alone.
 */
#include "host/common/own_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

namespace host::common {

namespace {

namespace fs = std::filesystem;

// The most links followed from a name, as the system itself allows.
constexpr int MaxLinkHops = 40;

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string ReachedPath(const std::string& path) {
    std::error_code error;
    fs::path reached = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), error);
    if (error) reached = fs::path(path);
    // Links in the last part are followed by hand, so a link to a file not yet made still leads to
    // its target's name. The loop ends at the first path that is no link or does not exist.
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(reached.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        const fs::path target = fs::read_symlink(reached, error);
        if (error) break;
        // A relative target counts from the directory that holds the link, not from the working
        // directory.
        reached = target.is_absolute() ? target : reached.parent_path() / target;
    }
    const fs::path name = reached.filename();
    // Such an ending names a directory rather than an entry in one, so the path is resolved as a
    // whole.
    if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(reached, error).string();
    const fs::path directory = fs::weakly_canonical(reached.parent_path(), error);
    if (error) return reached.lexically_normal().string();
    return (directory / name).string();
}

// The character after the prefix must be a slash: "/a/bc" is not within "/a/b". The root already
// ends in one and needs its own case.
bool IsWithin(const std::string& path, const std::string& dir) {
    if (dir == "/") return !path.empty() && path[0] == '/';
    return path == dir ||
           (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/');
}

void OwnFiles::Note(const std::string& shown, const std::string& path) {
    const fs::path reached(ReachedPath(path));
    Own own;
    own.shown = shown;
    own.directory = reached.parent_path().string();
    own.lowerName = LowerAscii(reached.filename().string());
    struct stat info {};
    // For a file that does not exist, `exists` stays false and only its directory and name can
    // match later.
    if (::stat(reached.c_str(), &info) == 0) {
        own.exists = true;
        own.device = info.st_dev;
        own.inode = info.st_ino;
    }
    own_.push_back(std::move(own));
}

void OwnFiles::Add(console::GameFiles& files, const std::string& name) {
    if (name.empty()) return;
    Note(name, name);
    const std::string found = files.Find(name);
    // The lookup may end at another file than the name as typed; both are noted under the name
    // given.
    if (found != name) Note(name, found);
}

std::string OwnFiles::Replaced(const std::string& path) const {
    const fs::path reached(ReachedPath(path));
    const std::string directory = reached.parent_path().string();
    const std::string lowerName = LowerAscii(reached.filename().string());
    struct stat info {};
    const bool exists = ::stat(reached.c_str(), &info) == 0;
    for (const Own& own : own_) {
        if (own.directory == directory && own.lowerName == lowerName) return own.shown;
        // Catches the same file under another name, such as a hard link. The first match wins, and
        // an empty string means none.
        if (exists && own.exists && own.device == info.st_dev && own.inode == info.st_ino) return own.shown;
    }
    return {};
}

}  // namespace host::common
