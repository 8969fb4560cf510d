#include "host/common/posix_game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace host::common {

namespace {

namespace fs = std::filesystem;

using console::FileResult;

// A link counts as the file it names even when it leads nowhere, so that a
// save replaces the link rather than creating a second file beside it.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Letter case as the game's own system knew it: A-Z against a-z, nothing else.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// The entry of `directory` whose name is `part` ignoring case; the first in
// byte order when there are several, so the choice never depends on the order
// in which the file system lists them.
std::optional<std::string> FindIgnoringCase(const std::string& directory, const std::string& part) {
    std::error_code error;
    fs::directory_iterator it(directory.empty() ? std::string(".") : directory, error);
    std::optional<std::string> best;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (SameIgnoringCase(entry, part) && (!best || entry < *best)) best = std::move(entry);
    }
    return best;
}

// Walks the name part by part, taking each part as given when it exists and
// else its case-differing match. From the first part that has no match on, the
// rest is kept as given.
std::string MatchParts(const std::string& name) {
    std::string built;
    std::size_t i = 0;
    if (!name.empty() && name[0] == '/') {
        built = "/";
        i = 1;
    }
    for (;;) {
        std::size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        const std::string part = name.substr(i, j - i);
        const std::string candidate = built + part;
        if (part.empty() || part == "." || part == ".." || Exists(candidate)) {
            built = candidate;
        } else if (auto match = FindIgnoringCase(built, part)) {
            built += *match;
        } else {
            return built + name.substr(i);
        }
        if (j == name.size()) return built;
        built += '/';
        i = j + 1;
    }
}

// What is at `path` for reading: Done for a plain file.
FileResult PlainFileAt(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return FileResult::NotFound;
    if (!fs::is_regular_file(status)) return FileResult::NotPlainFile;
    return FileResult::Done;
}

// Closes and, unless the replace went through, removes the temporary file on
// every way out.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool renamed = false;
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!renamed && !path.empty()) ::unlink(path.c_str());
    }
};

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself last: without it a crash could bring back the old
// name's contents.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems cannot; the file itself is already safe
    ::close(fd);
}

}  // namespace

std::string PosixGameFiles::Find(const std::string& name) {
    if (name.empty() || Exists(name)) return name;
    const std::string matched = MatchParts(name);
    if (Exists(matched)) return matched;
    if (name.find('\\') != std::string::npos) {
        std::string slashed = name;
        for (char& c : slashed) {
            if (c == '\\') c = '/';
        }
        if (Exists(slashed)) return slashed;
        const std::string slashedMatch = MatchParts(slashed);
        if (Exists(slashedMatch)) return slashedMatch;
    }
    return matched;
}

FileResult PosixGameFiles::Open(const std::string& path, std::unique_ptr<std::istream>& file) {
    file.reset();
    if (path.empty()) return FileResult::NotFound;
    if (const FileResult found = PlainFileAt(path); found != FileResult::Done) return found;
    auto opened = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!opened->is_open()) return FileResult::CannotOpen;
    file = std::move(opened);
    return FileResult::Done;
}

FileResult PosixGameFiles::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    if (const FileResult found = PlainFileAt(path); found != FileResult::Done) return found;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileResult::CannotOpen;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            bytes.clear();
            return FileResult::TooLarge;
        }
    }
    return FileResult::Done;
}

FileResult PosixGameFiles::Replace(const std::string& path, std::string_view bytes) {
    // A link is followed to the file it names, so the link survives the save.
    std::string real = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    struct stat old {};
    const bool hadOld = ::stat(real.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return FileResult::NotPlainFile;

    const std::size_t slash = real.rfind('/');
    const std::string directoryPrefix =
        slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
    const std::string directory = directoryPrefix.empty() ? std::string(".") : directoryPrefix;
    const std::string base = slash == std::string::npos ? real : real.substr(slash + 1);

    if (!Proceed(ReplaceStep::CreateTemporary)) return FileResult::CannotWrite;
    TemporaryFile temporary;
    static unsigned replaces = 0;
    for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
        std::string temporaryPath =
            directoryPrefix + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(replaces++);
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary.fd = fd;
            temporary.path = std::move(temporaryPath);
        } else if (errno != EEXIST) {
            return FileResult::CannotWrite;
        }
    }
    if (temporary.fd < 0) return FileResult::CannotWrite;
    // The new file keeps whatever the player allowed on the old one.
    if (hadOld) ::fchmod(temporary.fd, old.st_mode & 07777);

    if (!Proceed(ReplaceStep::WriteTemporary) || !WriteAll(temporary.fd, bytes))
        return FileResult::CannotWrite;
    if (!Proceed(ReplaceStep::SyncTemporary) || ::fsync(temporary.fd) != 0) return FileResult::CannotWrite;
    if (!Proceed(ReplaceStep::CloseTemporary)) return FileResult::CannotWrite;
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) return FileResult::CannotWrite;
    if (!Proceed(ReplaceStep::Rename) || ::rename(temporary.path.c_str(), real.c_str()) != 0)
        return FileResult::CannotWrite;
    temporary.renamed = true;
    // The new contents are in place: a stop here loses only the certainty
    // that the rename outlives a crash.
    if (Proceed(ReplaceStep::SyncDirectory)) SyncDirectory(directory);
    return FileResult::Done;
}

FileResult PosixGameFiles::Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? FileResult::Done : FileResult::CannotWrite;
}

bool PosixGameFiles::SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    return fs::equivalent(first, second, error);
}

}  // namespace host::common
