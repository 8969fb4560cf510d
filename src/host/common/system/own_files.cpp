/*
 * Compares paths by the file they lead to, not by their spelling. ReachedPath makes a path
 * absolute, follows its links and resolves its directory; Note and Replaced both go through it, so
 * their directories and lower-cased names can be compared as text. Add fills the list that
 * Replaced searches, so a file has to be added before it is asked about.
 */
#include "host/common/system/own_files.h"

#include <filesystem>
#include <system_error>

#include "host/common/program/path_text.h"

namespace host::common::inline system {

namespace {

namespace fs = std::filesystem;

// The most links followed from a name, as the system itself allows.
constexpr int MaxLinkHops = 40;

// Bytes outside A-Z stay as they are, so accented UTF-8 letters keep their case.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A path as text with `/` between its names, as every path here is compared.
std::string GenericText(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string ReachedPath(const std::string& path) {
    std::error_code error;
    const fs::path given = path.empty() ? fs::path(".") : PathFromText(path);
    fs::path reached = fs::absolute(given, error);
    if (error) reached = given;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        if (!fs::is_symlink(fs::symlink_status(reached, error))) break;
        const fs::path target = fs::read_symlink(reached, error);
        if (error) break;
        // A relative target counts from the link's own directory: /a/b/link pointing to ../c
        // becomes /a/b/../c, whose dots are resolved after the loop.
        reached = target.is_absolute() ? target : reached.parent_path() / target;
    }
    const fs::path name = reached.filename();
    fs::path whole;
    // Such an ending names no entry to set apart from its directory, so the whole path is
    // resolved.
    if (name.empty() || name == "." || name == "..") {
        whole = fs::weakly_canonical(reached, error);
    } else {
        const fs::path directory = fs::weakly_canonical(reached.parent_path(), error);
        whole = error ? reached.lexically_normal() : directory / name;
    }
    return GenericText(whole);
}

bool IsWithin(const std::string& path, const std::string& dir) {
    // The root already ends in the slash that the general test looks for after `dir`.
    if (dir == "/") return !path.empty() && path[0] == '/';
    // The slash test keeps /a/bc from counting as below /a/b.
    return path == dir ||
           (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/');
}

void OwnFiles::Note(const std::string& shown, const std::string& path) {
    const fs::path reached = PathFromText(ReachedPath(path));
    std::error_code error;
    Own own;
    own.shown = shown;
    own.directory = GenericText(reached.parent_path());
    own.lowerName = LowerAscii(PathText(reached.filename()));
    own.reached = PathText(reached);
    own.exists = fs::exists(reached, error);
    own_.push_back(std::move(own));
}

void OwnFiles::Add(console::GameFiles& files, const std::string& name) {
    if (name.empty()) return;
    Note(name, name);
    const std::string found = files.Find(name);
    // Both paths are noted under `name`, so Replaced answers with that name whichever one is hit.
    if (found != name) Note(name, found);
}

std::string OwnFiles::Replaced(const std::string& path) const {
    const fs::path reached = PathFromText(ReachedPath(path));
    const std::string directory = GenericText(reached.parent_path());
    const std::string lowerName = LowerAscii(PathText(reached.filename()));
    std::error_code error;
    const bool exists = fs::exists(reached, error);
    for (const Own& own : own_) {
        // This test works when neither file exists; the identity test below needs both.
        if (own.directory == directory && own.lowerName == lowerName) return own.shown;
        // The same file under another name: a hard link, or a name in another letter case.
        if (exists && own.exists && fs::equivalent(reached, PathFromText(own.reached), error)) return own.shown;
    }
    return {};
}

}  // namespace host::common::system
