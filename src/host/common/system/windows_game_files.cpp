/*
 * Gives the game its file access on Windows: reading, plain writing, locking, comparing and
 * crash-safe replacing. Reads pass through OpenPlainFile, which accepts nothing but files on a
 * disk. Lock and Replace both ask SavedFileOf where a link leads, so the lock lies beside the file
 * that is really replaced; Replace takes no lock itself, so the caller has to hold one around it.
 * Replace writes a temporary file in the same directory, flushes it and renames it over the old
 * one, so a stop before the rename leaves the old contents untouched. Failures of these two go
 * through Failed, which keeps the reason in words; the other methods return only a result.
 */
#include "host/common/system/windows_game_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/common/program/result.h"
#include "host/common/system/windows_text.h"

namespace host::common::inline system {

namespace {

using console::FileResult;

// The pause between two tries for the lock; a lock that is let go is noticed after about this
// long.
constexpr int LockPollMs = 5;

std::string ErrorText(DWORD error) { return SystemErrorText(error); }

// Backslashes are put in because Windows does not translate forward slashes in paths that begin
// with \\?\.
std::wstring PathOf(const std::string& path) {
    std::wstring wide = WideOf(path);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

// Where the last part of the path begins: 6 for "saves/TOP.ASC", 0 for a bare name, and the path's
// length when it ends in a slash.
std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The prefix keeps its trailing slash and is empty for a bare name, so prefix plus name always
// gives a usable path back.
std::string DirectoryPrefix(const std::string& path) { return path.substr(0, NameStart(path)); }
std::string BaseName(const std::string& path) { return path.substr(NameStart(path)); }

// Changes only A to Z, whatever the locale, so the bytes of other UTF-8 characters stay intact.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Sole owner of a file handle, closed on every way out. Empty means INVALID_HANDLE_VALUE, as
// CreateFileW returns on failure; a null handle would count as valid, so calls that fail with null
// do not fit here.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // True when there was nothing to close. The handle is forgotten even when closing fails, so it
    // is never closed twice; the saves check the result.
    bool Close() {
        if (!Valid()) return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    void Reset(HANDLE handle) {
        Close();
        handle_ = handle;
    }
    // Gives the handle away without closing it; the caller must close it or pass it to a new
    // owner.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// Lets other processes read, write, rename or delete a file while it is open here.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Chosen (quirks: no waiting reads): opens a plain file for reading; a
// directory, a device ("CON", "NUL") or a pipe is refused, so no read can
// wait or go on for ever.
FileResult OpenPlainFile(const std::string& path, Handle& file) {
    const std::wstring wide = PathOf(path);
    // Asked before opening, because CreateFileW refuses a directory with a plain access error,
    // which would come out as CannotOpen.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                   ? FileResult::NotFound
                   : FileResult::CannotOpen;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileResult::NotPlainFile;
    Handle opened(::CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    // The file can vanish after the attributes were read, so a missing file is told apart once
    // more.
    if (!opened.Valid())
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? FileResult::NotFound : FileResult::CannotOpen;
    // Consoles and pipes report another type. On this return `opened` closes itself, and the
    // caller's `file` is set only on success.
    if (::GetFileType(opened.get()) != FILE_TYPE_DISK) return FileResult::NotPlainFile;
    file.Reset(opened.Release());
    return FileResult::Done;
}

// Up to `size` bytes; 0 at the end, -1 when the read failed.
long long ReadSome(HANDLE file, char* buffer, std::size_t size) {
    // The size is narrowed to 32 bits below, so callers must pass a buffer length that fits.
    DWORD read = 0;
    if (!::ReadFile(file, buffer, static_cast<DWORD>(size), &read, nullptr)) return -1;
    return read;
}

class FileInput final : public console::FileInput {
public:
    // The base is built before bytes_, so its constructor is handed only the array's address and
    // size.
    explicit FileInput(HANDLE file) : console::FileInput(bytes_, sizeof bytes_), file_(file) {}
    ~FileInput() override { Release(); }

protected:
    // Returns 0 both at the end and after a failed read; the call to Fail is what tells the two
    // apart.
    std::size_t Fill(char* to, std::size_t capacity) override {
        const long long n = ReadSome(file_.get(), to, capacity);
        if (n < 0) Fail();
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // May run more than once, since closing an empty Handle does nothing.
    void Release() override { file_.Close(); }

private:
    Handle file_;
    char bytes_[16384];
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1,048,576 bytes go out per call, which keeps the count within a DWORD: 2,500,000
        // bytes are asked for as two full chunks and one of 402,848.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return false;
        // A write that succeeds with no bytes would loop for ever. The error is set by hand
        // because Replace reads it for its message.
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

// Chosen (quirks: links to score files only): the file a save of `path`
// replaces is `path` itself, or, when a link or a junction stands there, the
// file it leads to if that file has the link's own name (in any letter case).
// Else it fails with why the save must not go ahead.
ResultOf<std::string> SavedFileOf(const std::string& path) {
    const std::wstring wide = PathOf(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // A missing file is returned as it is, so the first save can create it.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the link is followed. Access 0 is enough to ask for the
    // name, and the backup flag is needed to open a directory, which is what a junction leads to.
    Handle target(::CreateFileW(wide.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
    if (!target.Valid())
        return Result::Failed("'" + path +
                              "' is a link that cannot be followed: " + ErrorText(::GetLastError()));
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetFinalPathNameByHandleW(target.get(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    // A length of at least the buffer's size means the name did not fit and the buffer holds no
    // result.
    if (length == 0 || length >= buffer.size())
        return Result::Failed("'" + path +
                              "' is a link that cannot be followed: " + ErrorText(::GetLastError()));
    std::wstring final(buffer.data(), length);
    // The longer prefix is tested first because it also begins with the shorter one.
    // "\\?\UNC\server\share\f" becomes "\\server\share\f", and "\\?\C:\game\f" becomes
    // "C:\game\f".
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        final = L"\\\\" + final.substr(8);
    } else if (final.rfind(L"\\\\?\\", 0) == 0) {
        final = final.substr(4);
    }
    const std::string finalPath = Utf8Of(final);
    if (LowerAscii(BaseName(finalPath)) != LowerAscii(BaseName(path))) {
        return Result::Failed("'" + path + "' is a link to '" + finalPath +
                              "', a file of another name, which is left alone");
    }
    return finalPath;
}

// The process id in a temporary file's name "<base>.tmp-<pid>-<count>", or 0.
DWORD TemporaryFileOwner(const std::string& name, const std::string& base) {
    // With the base "TOP.ASC", the name "TOP.ASC.tmp-412-3" gives 412. Any name that departs from
    // the pattern gives 0 and so is never deleted.
    const std::string start = base + ".tmp-";
    if (name.size() <= start.size() || LowerAscii(name.substr(0, start.size())) != LowerAscii(start))
        return 0;
    std::size_t i = start.size();
    unsigned long long pid = 0;
    const std::size_t pidStart = i;
    // The bound stops the loop before the 64-bit value can overflow; a number that reached it is
    // refused below.
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 0xFFFFFFFFULL)
        pid = pid * 10 + static_cast<unsigned>(name[i++] - '0');
    if (i == pidStart || i >= name.size() || name[i] != '-' || pid == 0 || pid >= 0xFFFFFFFFULL) return 0;
    const std::size_t countStart = ++i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    // The count needs at least one digit and must end the name, so "TOP.ASC.tmp-412-" and
    // "TOP.ASC.tmp-412-3.bak" are both refused.
    if (i == countStart || i != name.size()) return 0;
    return static_cast<DWORD>(pid);
}

bool ProcessRuns(DWORD pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    // Access denied means the process exists but belongs to someone else, so it counts as running.
    if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // A process handle is signalled once the process has ended, so a wait of zero that times out
    // means it still runs. If the id has since gone to a new process, the leftover is simply kept.
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
}

// Chosen (quirks: leftovers removed): removes the temporary files that saves
// of processes no longer running left beside `base` in `directoryPrefix`.
void RemoveStaleTemporaries(const std::string& directoryPrefix, const std::string& base) {
    WIN32_FIND_DATAW found{};
    // The wildcard only narrows the search; TemporaryFileOwner decides on each name found.
    const HANDLE search = ::FindFirstFileW(PathOf(directoryPrefix + base + ".tmp-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    // The first entry is already in `found`, hence the test at the end. A continue jumps to that
    // test, so the search still moves on.
    do {
        const std::string name = Utf8Of(found.cFileName);
        const DWORD owner = TemporaryFileOwner(name, base);
        // This process's own files are left alone, since one of them may belong to a replace still
        // under way.
        if (owner == 0 || owner == ::GetCurrentProcessId() || ProcessRuns(owner)) continue;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
            ::DeleteFileW(PathOf(directoryPrefix + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

class WindowsLock : public console::FileLock {
public:
    explicit WindowsLock(HANDLE file) : file_(file) {}
    ~WindowsLock() override {
        // A zeroed OVERLAPPED means offset 0, so this frees the very byte Lock took; Windows wants
        // the range unlocked to match the range locked. file_ is closed only after this body, so
        // the handle is still open here.
        OVERLAPPED at{};
        ::UnlockFileEx(file_.get(), 0, 1, 0, &at);
    }

private:
    Handle file_;
};

}  // namespace

// Stores the reason before telling it, so a listener that asks for the last failure gets the same
// text. Returns `result` so that callers can fail in one statement.
FileResult WindowsGameFiles::Failed(FileResult result, std::string why) {
    lastFailure_ = std::move(why);
    if (tell_) tell_(lastFailure_);
    return result;
}

// Deliberate (quirks: names in any case): Windows itself finds a name in any
// letter case and with either slash.
std::string WindowsGameFiles::Find(const std::string& name) { return name; }

// A plain file opened as the game's files are, as a C library descriptor for
// the readers that take one (the key script).
FileResult OpenPlainFileForReading(const std::string& path, int& fd) {
    // Set first, so that every early return leaves -1.
    fd = -1;
    Handle file;
    if (const FileResult result = OpenPlainFile(path, file); result != FileResult::Done) return result;
    // Binary mode keeps carriage returns and Ctrl-Z bytes as they are in the file.
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
    // The descriptor was not made, so `file` still owns the handle and closes it.
    if (fd < 0) return FileResult::CannotOpen;
    file.Release();  // the descriptor owns it now
    return FileResult::Done;
}

FileResult WindowsGameFiles::Open(const std::string& path, std::unique_ptr<console::FileInput>& file) {
    // Any file the caller still held is closed first, and the pointer stays null on failure.
    file.reset();
    if (path.empty()) return FileResult::NotFound;
    Handle opened;
    if (const FileResult result = OpenPlainFile(path, opened); result != FileResult::Done) return result;
    file = std::make_unique<FileInput>(opened.Release());
    // Counts successful opens only; ReadAll and OpenPlainFileForReading do not count.
    ++filesOpened_;
    return FileResult::Done;
}

// `bytes` holds the whole file on Done and is empty on every other result.
FileResult WindowsGameFiles::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    Handle file;
    if (const FileResult result = OpenPlainFile(path, file); result != FileResult::Done) return result;
    std::vector<char> buffer(65536);
    for (;;) {
        const long long n = ReadSome(file.get(), buffer.data(), buffer.size());
        if (n == 0) return FileResult::Done;
        if (n < 0) {
            bytes.clear();
            return FileResult::CannotOpen;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        // Checked after appending, so memory can exceed the limit by up to one buffer. With a
        // limit of 100,000, reads of 65,536 and 34,464 bytes still pass; one byte more is
        // TooLarge.
        if (bytes.size() > maxBytes) {
            bytes.clear();
            return FileResult::TooLarge;
        }
    }
}

FileResult WindowsGameFiles::Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) {
    lock.reset();
    // Beside a link the save refuses, the lock is the link's own: the save then says why.
    const ResultOf<std::string> saved = SavedFileOf(path);
    // Games that reach one shared table through links in different directories meet at the same
    // lock file, because the name comes from the link's target.
    const std::string lockPath = (saved.Ok() ? saved.Value() : path) + ".lock";
    const std::wstring wide = PathOf(lockPath);
    // A link in the lock file's place is opened as itself, never followed.
    Handle file(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // A lock file this user may only read is still good enough: LockFileEx accepts a handle with
    // read access alone.
    if (!file.Valid() && ::GetLastError() == ERROR_ACCESS_DENIED)
        file.Reset(::CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
        return Failed(FileResult::CannotWrite, "cannot lock '" + path + "': cannot open '" + lockPath +
                                                   "': " + ErrorText(::GetLastError()));
    }
    // The steady clock keeps the wait right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LockWaitMs);
    for (;;) {
        OVERLAPPED at{};
        // Fails at once instead of blocking, since a blocking call could not keep to the deadline.
        // The one byte locked need not exist, so the lock file can stay empty.
        if (::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            break;
        const DWORD error = ::GetLastError();
        const bool held = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
        // Looked at only after a failed try, so at least one try is made. Errors other than a held
        // lock end the wait immediately.
        if (!held || std::chrono::steady_clock::now() >= deadline) {
            return Failed(FileResult::CannotWrite,
                          held ? "another game kept '" + lockPath + "' locked for more than " +
                                     std::to_string(LockWaitMs / 1000) + " seconds"
                               : "cannot lock '" + lockPath + "': " + ErrorText(error));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMs));
    }
    // The lock lasts as long as this object; the lock file itself stays on the disk afterwards.
    lock = std::make_unique<WindowsLock>(file.Release());
    return FileResult::Done;
}

FileResult WindowsGameFiles::Replace(const std::string& path, std::string_view bytes) {
    const ResultOf<std::string> saved = SavedFileOf(path);
    if (!saved.Ok()) return Failed(FileResult::CannotWrite, saved.Failure().Text());
    const std::string& real = saved.Value();
    const std::wstring wideReal = PathOf(real);
    const DWORD attributes = ::GetFileAttributesW(wideReal.c_str());
    const bool hadOld = attributes != INVALID_FILE_ATTRIBUTES;
    if (hadOld && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return Failed(FileResult::NotPlainFile, "'" + real + "' is not a plain file");
    // Refused before any temporary file is made, with a reason the player can act on.
    if (hadOld && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failed(FileResult::CannotWrite, "'" + real + "' is read-only");

    const std::string directoryPrefix = DirectoryPrefix(real);
    // Used in messages only, where an empty prefix would tell the player nothing.
    const std::string directory = directoryPrefix.empty() ? std::string(".") : directoryPrefix;
    const std::string base = BaseName(real);

    if (!Proceed(ReplaceStep::CreateTemporary))
        return Failed(FileResult::CannotWrite, "the save was stopped");
    RemoveStaleTemporaries(directoryPrefix, base);
    std::string temporaryPath;
    Handle temporary;
    static unsigned replaces = 0;
    // A name can be taken by a leftover of an earlier process that had the same id, which the
    // cleanup above skips. The counter keeps rising across calls, so each try uses a new name.
    for (int attempt = 0; attempt < 100 && !temporary.Valid(); ++attempt) {
        temporaryPath = directoryPrefix + base + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                        std::to_string(replaces++);
        // CREATE_NEW fails on any existing name, so nothing is overwritten. Sharing nothing keeps
        // other processes out until the file is closed.
        temporary.Reset(::CreateFileW(PathOf(temporaryPath).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only a taken name is worth another try; a missing directory or a lack of rights would
        // fail the same way each time.
        if (!temporary.Valid() && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return Failed(FileResult::CannotWrite,
                          "cannot create a file in '" + directory + "': " + ErrorText(::GetLastError()));
        }
    }
    if (!temporary.Valid())
        return Failed(FileResult::CannotWrite, "no free temporary name in '" + directory + "'");
    bool renamed = false;
    // Closed, and removed unless the replace went through, on every way out.
    struct RemoveUnlessRenamed {
        Handle& file;
        const std::string& path;
        const bool& renamed;
        ~RemoveUnlessRenamed() {
            // The file was opened without sharing, so it has to be closed before it can be
            // deleted. The members are references, so the destructor sees the value `renamed` has
            // at the end.
            file.Close();
            if (!renamed) ::DeleteFileW(PathOf(path).c_str());
        }
    } cleanup{temporary, temporaryPath, renamed};

    const auto writeFailed = [&](DWORD error) {
        return Failed(FileResult::CannotWrite, "cannot write '" + temporaryPath + "': " + ErrorText(error));
    };
    if (!Proceed(ReplaceStep::WriteTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    if (!WriteAll(temporary.get(), bytes)) return writeFailed(::GetLastError());
    if (!Proceed(ReplaceStep::SyncTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    // Has to come before the rename: otherwise a power cut could leave the new name on contents
    // that never reached the disk.
    if (!::FlushFileBuffers(temporary.get())) return writeFailed(::GetLastError());
    if (!Proceed(ReplaceStep::CloseTemporary)) return Failed(FileResult::CannotWrite, "the save was stopped");
    // The rename has to open the file anew, which the unshared handle would prevent.
    if (!temporary.Close()) return writeFailed(::GetLastError());
    if (!Proceed(ReplaceStep::Rename)) return Failed(FileResult::CannotWrite, "the save was stopped");
    // Write-through: the call returns once the new name is on the disk, which
    // is what syncing the directory does on POSIX.
    if (!::MoveFileExW(PathOf(temporaryPath).c_str(), wideReal.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Failed(FileResult::CannotWrite,
                      "cannot replace '" + real + "': " + ErrorText(::GetLastError()));
    // From here the temporary name no longer exists, and the cleanup must not try to delete it.
    renamed = true;
    // The new file already has its name, so the answer changes nothing; the call only completes
    // the sequence of steps.
    Proceed(ReplaceStep::SyncDirectory);
    return FileResult::Done;
}

// Overwrites in place, without a lock or temporary file: an existing file is emptied on opening,
// so a failure can leave it short. Replace is the one that keeps the old contents.
FileResult WindowsGameFiles::Write(const std::string& path, std::string_view bytes) {
    Handle file(::CreateFileW(PathOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return FileResult::CannotWrite;
    const bool written = WriteAll(file.get(), bytes);
    // A failed close counts as a failed write.
    return file.Close() && written ? FileResult::Done : FileResult::CannotWrite;
}

// Compares the volume's serial number and the file's index on it, so two spellings, a link and its
// target, or two hard links count as the same. If either path cannot be opened the answer is
// false, even for two equal names.
bool WindowsGameFiles::SameFile(const std::string& first, const std::string& second) {
    BY_HANDLE_FILE_INFORMATION info[2]{};
    const std::string* paths[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        // Access 0 asks for information only, and the backup flag lets directories be compared
        // too.
        Handle file(::CreateFileW(PathOf(*paths[i]).c_str(), 0, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file.Valid() || !::GetFileInformationByHandle(file.get(), &info[i])) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace host::common::system
