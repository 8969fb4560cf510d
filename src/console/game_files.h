#pragma once
// The game's files. The game names its files in upper case, as players type
// them on the system it was made for, where names do not tell case apart; it
// reads its level index, its levels, its logo and its score table, and writes
// only the score table. All of that goes through GameFiles, which a host hands
// over (Host::Files): the game itself calls no operating-system function. Also
// here: the bytes of an open file (FileInput) and of a text held in memory
// (TextInput), a GameFiles in which no file exists, and the decimal numbers
// that the level files and the score file hold, read as the game reads them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console {

// What became of a file operation.
enum class FileResult {
    Done,
    NotFound,      // nothing of that name (or the way to it cannot be looked into)
    NotPlainFile,  // a directory, a device or a pipe
    CannotOpen,    // there, but it cannot be opened or read
    TooLarge,      // larger than the caller allows
    CannotWrite,   // the new contents could not be put in place; the old file is as it was
};

// The failure code the failure trap keeps for a result: 0 for Done,
// FileNotFound for NotFound, PathFileAccessError for every other one.
int FailureCode(FileResult result);

// Held while a game reads a file again and replaces it, so that another game
// saving the same file at the same time waits for it; let go when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

// The most bytes the game reads of any one of its files (the index, a level,
// the logo, the score table); far beyond what any of them holds.
inline constexpr std::uint64_t MaxGameFileBytes = std::uint64_t{1} << 20;
inline constexpr const char* MaxGameFileBytesText = "1 MiB";

// The bytes of a file opened for reading, from its start to its end, one at a
// time or in blocks, through a buffer that a subclass fills.
// Chosen (quirks: failed reads): a read that fails (a failing disk, a file
// that would make it wait) ends the input as its end does, and Failed() says
// so from then on; it never throws, and a Fill that throws counts as a read
// that failed.
// Chosen (quirks: files read to a bound): no more than MaxGameFileBytes are
// read; a read past them fails as a failing disk's does, so a file that
// never ends (a system file, a sparse file of terabytes) is a damaged file,
// while one with extra bytes behind what the game reads plays as it is.
class FileInput {
public:
    // What Peek and Take give past the last byte.
    static constexpr int End = -1;

    virtual ~FileInput() = default;
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    // The next byte, 0 to 255, left in place; End when none is left.
    int Peek() { return next_ != end_ || Refill() ? static_cast<unsigned char>(*next_) : End; }
    // The next byte, taken; End when none is left.
    int Take() { return next_ != end_ || Refill() ? static_cast<unsigned char>(*next_++) : End; }
    // Copies up to `count` bytes to `to`; how many there were (fewer only at the end).
    std::size_t Read(char* to, std::size_t count);
    // Passes over up to `count` bytes; how many there were.
    std::uint64_t Skip(std::uint64_t count);
    // Whether a read failed: the input ended there.
    bool Failed() const { return failed_; }
    // Lets go of the file at once; the input is at its end from then on.
    void Close();

protected:
    // Bytes that Fill puts into `buffer` (`capacity` bytes, kept by the subclass).
    FileInput(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    // Bytes that are all there already: Fill is never asked for more.
    FileInput() = default;
    void ShowAll(const char* bytes, std::size_t size) {
        next_ = bytes;
        end_ = bytes + size;
    }

    // Puts up to `capacity` bytes at `to` and tells how many; 0 at the end. A
    // read that fails calls Fail and gives 0. Never asked again after a 0.
    virtual std::size_t Fill(char* to, std::size_t capacity) = 0;
    // Called by the first Close, to let go of what the input holds.
    virtual void Release() {}
    void Fail() { failed_ = true; }

private:
    // Brings the next bytes into the buffer; false at the end.
    bool Refill();

    const char* next_ = nullptr;
    const char* end_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::uint64_t filled_ = 0;  // bytes Fill gave, up to the bound
    bool pastBound_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool closed_ = false;
};

// The bytes of a text held in memory, read as a file's: for a file read whole
// beforehand, and for a text the game reads back.
class TextInput final : public FileInput {
public:
    explicit TextInput(std::string bytes) : bytes_(std::move(bytes)) {
        ShowAll(bytes_.data(), bytes_.size());
    }

protected:
    std::size_t Fill(char*, std::size_t) override { return 0; }

private:
    std::string bytes_;
};

class GameFiles {
public:
    virtual ~GameFiles() = default;

    // Deliberate (quirks: names in any case): the path to use for `name` is the
    // existing file whose name matches (exactly, else ignoring case), or `name`
    // itself when none does, so that a new file is created under the name as
    // given. Each directory on the way is found the same way, and a name
    // written with DOS backslashes is also tried with slashes. When several
    // names differ only in case, the first in byte order is taken. A link
    // counts as the file it names.
    virtual std::string Find(const std::string& name) = 0;

    // Opens the file at `path` (taken as it is) for reading as bytes.
    // Chosen (quirks: plain files only): only a plain file is opened, since a
    // directory, a device or a pipe could give an endless or a blocking read.
    // Chosen (quirks: failed reads): a read that fails later (a failing disk, a
    // file that would make it wait) ends the input as its end does, with
    // FileInput::Failed true; it never throws.
    virtual FileResult Open(const std::string& path, std::unique_ptr<FileInput>& file) = 0;

    // Reads the whole plain file at `path` into `bytes`; TooLarge (and `bytes`
    // empty) beyond `maxBytes`.
    virtual FileResult ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) = 0;

    // Replaces the file at `path` with `bytes` so that at every moment it
    // holds either the old contents or the new ones, never a part: a
    // temporary file in the same directory, written out to the disk, renamed
    // over the old one. The new file keeps the old one's permissions, and a
    // link stays a link to the file it names. Give it the path Find gives, so
    // a file whose name differs only in case is replaced, not joined by a second.
    virtual FileResult Replace(const std::string& path, std::string_view bytes) = 0;

    // Writes `bytes` to `path` as it is, created or emptied first: for output
    // the player asked for, which may also be a pipe or a device.
    virtual FileResult Write(const std::string& path, std::string_view bytes) = 0;

    // True when both paths lead to the same existing file.
    virtual bool SameFile(const std::string& first, const std::string& second) = 0;

    // Takes the lock that every game takes before it reads the file at `path`
    // again and replaces it; waits a little while another game holds it.
    // CannotWrite when it cannot be had: the replace must not go ahead then.
    // Files that no other game shares need no lock: by default one that holds
    // nothing is given.
    virtual FileResult Lock(const std::string& path, std::unique_ptr<FileLock>& lock);

    // The names of the plain files in the game's directory, in no set order,
    // for the level editor to find the other level indexes there. By default
    // none is known.
    virtual std::vector<std::string> NamesInGameDir() { return {}; }
};

// Opens the file the game finds for `name` (Find, then Open). Returns 0, or the
// failure code for the trap (FileNotFound for an empty name).
int OpenGameFile(GameFiles& files, const std::string& name, std::unique_ptr<FileInput>& file);

// No files at all: nothing is found, nothing can be written. For a game that
// runs away from any disk.
class NoGameFiles : public GameFiles {
public:
    std::string Find(const std::string& name) override { return name; }
    FileResult Open(const std::string&, std::unique_ptr<FileInput>&) override { return FileResult::NotFound; }
    FileResult ReadAll(const std::string&, std::size_t, std::string&) override {
        return FileResult::NotFound;
    }
    FileResult Replace(const std::string&, std::string_view) override { return FileResult::CannotWrite; }
    FileResult Write(const std::string&, std::string_view) override { return FileResult::CannotWrite; }
    bool SameFile(const std::string&, const std::string&) override { return false; }
};

// A decimal number at the start of a text, as the game reads numbers from its
// files: an optional sign, digits with an optional point, and an optional
// exponent (E or D, optional sign, digits), e.g. "5", "-3", "2.5", "+1e3".
struct DecimalNumber {
    enum class Kind {
        Number,      // `length` characters form a number of single precision
        NotANumber,  // the text does not begin with a number: the value is 0
        OutOfRange,  // too large for single precision: the value is 0
    };
    Kind kind = Kind::NotANumber;
    float value = 0;
    std::size_t length = 0;  // characters of the text that make up the number
    bool negative = false;   // the sign, also for a number out of range
};
DecimalNumber ReadDecimalNumber(std::string_view text);

}  // namespace console
