#include "host/common/system/posix_game_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "host/common/program/result.h"

namespace host::common::inline system {

namespace {

namespace fs = std::filesystem;

using console::FileResult;

// A listing younger than this may miss an entry made in the same tick of
// the directory's clock, so it is used once and listed again next time.
constexpr std::int64_t SettledListingNs = 2'000'000'000;
// The most directories whose listings are kept at once.
constexpr std::size_t KeptListings = 64;
// The most links followed from a name, as the system itself allows.
constexpr int MaxLinkHops = 40;
constexpr int LockPollMs = 5;

// A link counts as the file it names even when it leads nowhere, so that a
// save replaces the link rather than creating a second file beside it.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Letter case as the game's own system knew it: A-Z against a-z, nothing else.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

std::int64_t NanosecondsOf(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t NowNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return NanosecondsOf(now);
}

std::string DirectoryPrefix(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows `path` through every link to the name it finally stands for, which
// may not exist. False when the links go round in a circle or cannot be read.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) return false;
        const std::string next(buffer.data(), static_cast<std::size_t>(length));
        target = (next.empty() || next[0] == '/') ? next : DirectoryPrefix(target) + next;
    }
    return false;
}

// Chosen (quirks: links to score files only): the file a save of `path`
// replaces is `path` itself, or the file a link there leads to when that file
// has the link's own name (in any letter case). Else it fails with why the
// save must not go ahead.
ResultOf<std::string> SavedFileOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target;
    if (!FollowLinks(path, target))
        return Result::Failed("'" + path + "' is a link that leads round in a circle");
    if (LowerAscii(BaseName(target)) != LowerAscii(BaseName(path))) {
        return Result::Failed("'" + path + "' is a link to '" + target +
                              "', a file of another name, which is left alone");
    }
    return target;
}

// What is at `path` for reading: Done for a plain file.
FileResult PlainFileAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileResult::NotFound;
    if (!S_ISREG(info.st_mode)) return FileResult::NotPlainFile;
    return FileResult::Done;
}

// Chosen (quirks: no waiting reads): opens a plain file so that no read can
// wait: a file that would make it wait
// (a kernel's message queue, say) fails the read instead. The type is checked
// before the open, so a device is never opened, and again on what was opened.
FileResult OpenPlainFile(const std::string& path, int& fd) {
    fd = -1;
    if (const FileResult found = PlainFileAt(path); found != FileResult::Done) return found;
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? FileResult::NotFound : FileResult::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        return FileResult::NotPlainFile;
    }
    return FileResult::Done;
}

// Reads up to `size` bytes; 0 at the end, -1 when the read failed.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

// The bytes of an open file: a failing read ends them like their end, and
// marks the input failed.
class FileInput final : public console::FileInput {
public:
    explicit FileInput(int fd) : console::FileInput(bytes_, sizeof bytes_), fd_(fd) {}
    ~FileInput() override { Release(); }

protected:
    std::size_t Fill(char* to, std::size_t capacity) override {
        const ssize_t n = ReadSome(fd_, to, capacity);
        if (n < 0) Fail();
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    void Release() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    char bytes_[16384];
};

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
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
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

// The process id in a temporary file's name "<base>.tmp-<pid>-<count>", or 0
// when the name is no such name.
pid_t TemporaryFileOwner(const std::string& name, const std::string& base) {
    const std::string start = base + ".tmp-";
    if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) return 0;
    std::size_t i = start.size();
    long long pid = 0;
    const std::size_t pidStart = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < INT_MAX)
        pid = pid * 10 + (name[i++] - '0');
    if (i == pidStart || i >= name.size() || name[i] != '-' || pid <= 0 || pid >= INT_MAX) return 0;
    const std::size_t countStart = ++i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    if (i == countStart || i != name.size()) return 0;
    return static_cast<pid_t>(pid);
}

// Chosen (quirks: leftovers removed): removes the temporary files that saves of
// processes no longer running left
// beside `base` in `directoryPrefix`. A process id in use again keeps its file.
void RemoveStaleTemporaries(const std::string& directoryPrefix, const std::string& base) {
    DIR* directory = ::opendir(directoryPrefix.empty() ? "." : directoryPrefix.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryFileOwner(name, base);
        if (owner == 0 || owner == ::getpid()) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        const std::string path = directoryPrefix + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(directory);
}

class FlockLock : public console::FileLock {
public:
    explicit FlockLock(int fd) : fd_(fd) {}
    ~FlockLock() override { ::close(fd_); }  // closing lets go of the lock
    FlockLock(const FlockLock&) = delete;
    FlockLock& operator=(const FlockLock&) = delete;

private:
    int fd_;
};

}  // namespace

FileResult OpenPlainFileForReading(const std::string& path, int& fd) { return OpenPlainFile(path, fd); }

FileResult PosixGameFiles::Failed(FileResult result, std::string why) {
    lastFailure_ = std::move(why);
    if (tell_) tell_(lastFailure_);
    return result;
}

void PosixGameFiles::Forget(const std::string& path) {
    const std::string prefix = DirectoryPrefix(path);
    listingsByDirectory_.erase(prefix.empty() ? std::string(".") : prefix.substr(0, prefix.size() - 1));
    listingsByDirectory_.erase(prefix);
}

const PosixGameFiles::Listing* PosixGameFiles::ListingOf(const std::string& directory) {
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    const std::int64_t modifiedNs = NanosecondsOf(info.st_mtim);
    auto kept = listingsByDirectory_.find(directory);
    if (kept != listingsByDirectory_.end() && kept->second.device == info.st_dev &&
        kept->second.inode == info.st_ino && kept->second.modifiedNs == modifiedNs)
        return &kept->second;

    if (listingsByDirectory_.size() >= KeptListings) listingsByDirectory_.clear();
    Listing listing;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modifiedNs = modifiedNs;
    const bool settled = NowNs() - modifiedNs > SettledListingNs;
    ++listings_;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string entry = it->path().filename().string();
        auto [place, added] = listing.byLowerName.try_emplace(LowerAscii(entry), entry);
        if (!added && entry < place->second) place->second = std::move(entry);
    }
    // A directory just changed is listed again next time: a change within the
    // same tick of its clock would not show in its time.
    if (!settled) listing.modifiedNs = -1;
    Listing& stored = listingsByDirectory_[directory];
    stored = std::move(listing);
    return &stored;
}

// Walks the name part by part, taking each part as given when it exists and
// else its case-differing match: the entry whose name is the part ignoring
// case, the first in byte order when there are several, so the choice never
// depends on the order in which the file system lists them. From the first
// part that has no match on, the rest is kept as given.
std::string PosixGameFiles::MatchParts(const std::string& name) {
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
        } else if (const Listing* listing = ListingOf(built.empty() ? std::string(".") : built);
                   listing != nullptr && listing->byLowerName.count(LowerAscii(part)) > 0) {
            built += listing->byLowerName.at(LowerAscii(part));
        } else {
            return built + name.substr(i);
        }
        if (j == name.size()) return built;
        built += '/';
        i = j + 1;
    }
}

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

FileResult PosixGameFiles::Open(const std::string& path, std::unique_ptr<console::FileInput>& file) {
    file.reset();
    if (path.empty()) return FileResult::NotFound;
    int fd = -1;
    if (const FileResult opened = OpenPlainFile(path, fd); opened != FileResult::Done) return opened;
    file = std::make_unique<FileInput>(fd);
    ++filesOpened_;
    return FileResult::Done;
}

FileResult PosixGameFiles::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    int fd = -1;
    if (const FileResult opened = OpenPlainFile(path, fd); opened != FileResult::Done) return opened;
    std::vector<char> buffer(65536);
    FileResult result = FileResult::Done;
    for (;;) {
        const ssize_t n = ReadSome(fd, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
            result = FileResult::CannotOpen;
            break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {
            result = FileResult::TooLarge;
            break;
        }
    }
    ::close(fd);
    if (result != FileResult::Done) bytes.clear();
    return result;
}

FileResult PosixGameFiles::Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) {
    lock.reset();
    // Beside a link the save refuses, the lock is the link's own: the save then says why.
    const ResultOf<std::string> saved = SavedFileOf(path);
    const std::string lockPath = (saved.Ok() ? saved.Value() : path) + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    int openError = errno;
    // A lock file already there can be taken for reading where none may be made.
    if (fd < 0 && (openError == EACCES || openError == EROFS)) {
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // The cause is the first one, unless a lock file was there to open.
        if (fd < 0 && errno != ENOENT) openError = errno;
    }
    if (fd < 0) {
        return Failed(FileResult::CannotWrite,
                      "cannot lock '" + path + "': cannot open '" + lockPath + "': " + ErrorText(openError));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return Failed(FileResult::CannotWrite,
                          error == EWOULDBLOCK
                              ? "another game kept '" + lockPath + "' locked for more than " +
                                    std::to_string(LockWaitMs / 1000) + " seconds"
                              : "cannot lock '" + lockPath + "': " + ErrorText(error));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
    }
    lock = std::make_unique<FlockLock>(fd);
    return FileResult::Done;
}

FileResult PosixGameFiles::Replace(const std::string& path, std::string_view bytes) {
    // A link is followed to the file it names, so the link survives the save;
    // but only to a file of its own name, so that a link into the rest of the
    // disk never has a file there replaced by the game's table.
    const ResultOf<std::string> saved = SavedFileOf(path);
    if (!saved.Ok()) return Failed(FileResult::CannotWrite, saved.Failure().Text());
    const std::string& real = saved.Value();
    struct stat old {};
    const bool hadOld = ::stat(real.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) {
        return Failed(FileResult::NotPlainFile, "'" + real + "' is not a plain file");
    }
    // Write permission on the file is the player's word, also for a user
    // whom the system would let write anyway.
    if (hadOld && ((old.st_mode & 0222) == 0 || ::access(real.c_str(), W_OK) != 0)) {
        return Failed(FileResult::CannotWrite, "'" + real + "' is read-only");
    }

    const std::string directoryPrefix = DirectoryPrefix(real);
    const std::string directory = directoryPrefix.empty() ? std::string(".") : directoryPrefix;
    const std::string base = BaseName(real);
    Forget(real);

    if (!Proceed(ReplaceStep::CreateTemporary))
        return Failed(FileResult::CannotWrite, "the save was stopped");
    RemoveStaleTemporaries(directoryPrefix, base);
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
            return Failed(FileResult::CannotWrite,
                          "cannot create a file in '" + directory + "': " + ErrorText(errno));
        }
    }
    if (temporary.fd < 0)
        return Failed(FileResult::CannotWrite, "no free temporary name in '" + directory + "'");
    // The new file keeps whatever the player allowed on the old one.
    if (hadOld) ::fchmod(temporary.fd, old.st_mode & 07777);

    if (!Proceed(ReplaceStep::WriteTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    if (!WriteAll(temporary.fd, bytes))
        return Failed(FileResult::CannotWrite, "cannot write '" + temporary.path + "': " + ErrorText(errno));
    if (!Proceed(ReplaceStep::SyncTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    if (::fsync(temporary.fd) != 0)
        return Failed(FileResult::CannotWrite, "cannot write '" + temporary.path + "': " + ErrorText(errno));
    if (!Proceed(ReplaceStep::CloseTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0)
        return Failed(FileResult::CannotWrite, "cannot write '" + temporary.path + "': " + ErrorText(errno));
    if (!Proceed(ReplaceStep::Rename)) return Failed(FileResult::CannotWrite, "the save was stopped");
    if (::rename(temporary.path.c_str(), real.c_str()) != 0)
        return Failed(FileResult::CannotWrite, "cannot replace '" + real + "': " + ErrorText(errno));
    temporary.renamed = true;
    // The new contents are in place: a stop here loses only the certainty
    // that the rename outlives a crash.
    if (Proceed(ReplaceStep::SyncDirectory)) SyncDirectory(directory);
    return FileResult::Done;
}

FileResult PosixGameFiles::Write(const std::string& path, std::string_view bytes) {
    Forget(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FileResult::CannotWrite;
    const bool written = WriteAll(fd, bytes);
    return ::close(fd) == 0 && written ? FileResult::Done : FileResult::CannotWrite;
}

std::vector<std::string> PosixGameFiles::NamesInGameDir() {
    std::vector<std::string> names;
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return names;
    while (const dirent* entry = ::readdir(directory)) {
        struct stat info {};
        if (::stat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

bool PosixGameFiles::SameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    return fs::equivalent(first, second, error);
}

}  // namespace host::common::system
