#include "scores/score_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <streambuf>

#include "console/console.h"
#include "console/error_trap.h"
#include "console/game_files.h"

namespace scores {

namespace {

// The game's own lines never come near these; longer hand-made ones are cut.
constexpr std::size_t MaxScoreWordKept = 255;
constexpr std::size_t MaxNameKept = 255;
// Names start in the second print zone of the line, column 15.
constexpr std::size_t PrintZoneWidth = 14;

bool interruptSavesBeforeReplace = false;

constexpr int EndOfFile = std::char_traits<char>::eof();

// Tabs in a hand-edited file separate the score from the name as blanks do.
bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// One line of the score file: the first word and the rest, without the blanks
// around them. A line ends at CR LF, as the game writes it, and also at a lone
// LF or a lone CR, as other editors write them. False when no line is left.
bool ReadScoreLine(std::streambuf& in, std::string& word, std::string& rest) {
    word.clear();
    rest.clear();
    if (in.sgetc() == EndOfFile) return false;
    while (IsBlank(in.sgetc())) in.sbumpc();
    for (int c = in.sgetc(); c != EndOfFile && !IsBlank(c) && !IsLineEnd(c); c = in.sgetc()) {
        if (word.size() < MaxScoreWordKept) word += static_cast<char>(c);
        in.sbumpc();
    }
    while (IsBlank(in.sgetc())) in.sbumpc();
    for (int c = in.sgetc(); c != EndOfFile && !IsLineEnd(c); c = in.sgetc()) {
        if (rest.size() < MaxNameKept) rest += static_cast<char>(c);
        in.sbumpc();
    }
    // Deliberate: a name typed with blanks around it comes back without them.
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    if (in.sbumpc() == '\r' && in.sgetc() == '\n') in.sbumpc();
    return true;
}

// One line as the game writes it: the number as printed, a blank, blanks to
// the next print zone, the name, CR LF.
void AppendScoreLine(std::string& text, const ScoreEntry& entry) {
    const std::string number = console::Console::NumberText(entry.entryScore);
    const std::size_t printed = number.size() + 1;
    text += number;
    text += ' ';
    text.append(PrintZoneWidth - printed % PrintZoneWidth, ' ');
    text += entry.entryName;
    text += "\r\n";
}

// Closes and, unless the save went through, removes the temporary file on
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

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

// Replaces `target` with `text` so that at every moment the file holds either
// the old contents or the new ones, never a part. Returns 0 or a failure code.
int ReplaceFile(const std::string& target, const std::string& text) {
    // A link is followed to the file it names, so the link survives the save.
    std::string real = target;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            real = resolved;
            std::free(resolved);
        }
    }
    struct stat old {};
    const bool hadOld = ::stat(real.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return console::PathFileAccessError;

    const std::size_t slash = real.rfind('/');
    const std::string directoryPrefix =
        slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
    const std::string directory = directoryPrefix.empty() ? std::string(".") : directoryPrefix;
    const std::string base = slash == std::string::npos ? real : real.substr(slash + 1);

    TemporaryFile temporary;
    static unsigned saves = 0;
    for (int attempt = 0; attempt < 100 && temporary.fd < 0; ++attempt) {
        std::string path =
            directoryPrefix + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(saves++);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary.fd = fd;
            temporary.path = std::move(path);
        } else if (errno != EEXIST) {
            return console::PathFileAccessError;
        }
    }
    if (temporary.fd < 0) return console::PathFileAccessError;
    // The new file keeps whatever the player allowed on the old one.
    if (hadOld) ::fchmod(temporary.fd, old.st_mode & 07777);

    if (!WriteAll(temporary.fd, text)) return console::PathFileAccessError;
    if (::fsync(temporary.fd) != 0) return console::PathFileAccessError;
    const int fd = temporary.fd;
    temporary.fd = -1;
    if (::close(fd) != 0) return console::PathFileAccessError;
    if (interruptSavesBeforeReplace) return console::PathFileAccessError;
    if (::rename(temporary.path.c_str(), real.c_str()) != 0) return console::PathFileAccessError;
    temporary.renamed = true;
    SyncDirectory(directory);
    return 0;
}

}  // namespace

void ReadScoreTable(ScoreTable& table, console::ErrorTrap& trap) {
    trap.Shared([&] {
        std::ifstream file;
        if (const int failure = console::OpenGameFile(ScoreFileName, file)) {
            trap.Fail(failure);
            return;
        }
        std::string word;
        std::string name;
        for (ScoreEntry& entry : table.entries) {
            if (!ReadScoreLine(*file.rdbuf(), word, name)) break;
            // A first word that is no number, or one beyond the game's numbers,
            // scores 0; the line's name is still taken.
            const console::DecimalNumber number = console::ReadDecimalNumber(word);
            entry.entryScore = number.kind == console::DecimalNumber::Kind::Number ? number.value : 0;
            entry.entryName = name;
        }
    });
}

int ScorePlace(const ScoreTable& table, float score) {
    // Deliberate: a tie goes above the older score, and while entries of 0
    // remain every finished game enters, also with 0 points.
    int place = 1;
    while (place <= ScoreTableSize && table.Entry(place).entryScore > score) ++place;
    return place;
}

void InsertScore(ScoreTable& table, int place, float score, const std::string& name) {
    if (place < 1 || place > ScoreTableSize) return;
    for (int p = ScoreTableSize; p > place; --p) table.Entry(p) = table.Entry(p - 1);
    table.Entry(place) = ScoreEntry{score, name};
}

void WriteScoreTable(const ScoreTable& table, console::ErrorTrap& trap) {
    trap.Shared([&] {
        std::string text;
        for (const ScoreEntry& entry : table.entries) AppendScoreLine(text, entry);
        if (const int failure = ReplaceFile(console::ResolveGameFile(ScoreFileName), text))
            trap.Fail(failure);
    });
}

void InterruptSavesBeforeReplaceForTesting(bool interrupt) { interruptSavesBeforeReplace = interrupt; }

}  // namespace scores
