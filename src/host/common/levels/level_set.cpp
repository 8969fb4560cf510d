/*
 * Moves level sets between separate files and one parcel of bytes, and writes bytes as link
 * letters. ReadLevelSet collects an index and its levels from disk, PackLevelSet joins them, and
 * UnpackLevelSet takes a parcel apart again. Both readers get the level names from
 * IndexedLevelNames and pass them through CheckLevelNames, so a set is held to the same naming
 * rules on either side. The index is the first entry of the file list throughout, and the levels
 * follow in the order it names them.
 */
#include "host/common/levels/level_set.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/level_files.h"

namespace host::common::inline levels {

namespace {

// The character goes through unsigned char because toupper is undefined for negative values.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool SameName(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// A name a level set may carry: a file beside its index, nothing that leads
// elsewhere or shows as something else.
bool PlainName(const std::string& name) {
    // The bound counts bytes, not letters. Bytes from 0x80 up pass, so names in UTF-8 are allowed.
    if (name.empty() || name.size() > MaxLevelFileNameLength || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':';
    });
}

// The checks both sides share: plain names, neither the index itself nor
// another set's index among the levels, at most MaxLinkLevels of them.
Result CheckLevelNames(const std::string& indexName, const std::vector<std::string>& names) {
    if (names.empty()) return Result::Failed("the index names no level file");
    if (names.size() > MaxLinkLevels) {
        return Result::Failed("the index names " + std::to_string(names.size()) +
                              " levels: a shared set holds at most " + std::to_string(MaxLinkLevels));
    }
    for (const std::string& name : names) {
        if (!PlainName(name)) return Result::Failed("the index names a file outside its own folder");
        // Names are compared without regard to case, so another spelling of the index is caught
        // too.
        if (SameName(name, indexName) || SameName(name, play::DefaultLevelIndexFile)) {
            return Result::Failed("the index names an index (" + name + ") as a level");
        }
    }
    return Result::Done();
}

// Returns a fresh set, so a failure carries no files that were read before it.
LevelSet Failed(std::string message) {
    LevelSet set;
    set.result = Result::Failed(std::move(message));
    return set;
}

}  // namespace

// Runs the game's own index reader on a throwaway game with a virtual clock, so the names are the
// ones the game would see. Repeats are dropped without regard to case and the first spelling
// stays: A, b, a gives A, b.
std::vector<std::string> IndexedLevelNames(const std::string& bytes) {
    console::VirtualClockHost host;
    play::Game game(host);
    console::TextInput in(bytes);
    play::ReadLevelIndex(game, in);
    std::vector<std::string> names;
    for (const std::string& name : game.state.levelIndex) {
        const bool seen =
            std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, name); });
        if (!seen) names.push_back(name);
    }
    return names;
}

LevelSet ReadLevelSet(console::GameFiles& files, const std::string& indexPath) {
    const std::string indexFound = files.Find(indexPath);
    const std::size_t slash = indexFound.find_last_of('/');
    // The slash stays with the directory: "sets/index" splits into "sets/" and "index". Without a
    // slash the directory is empty and level names are looked up as they stand.
    const std::string dir = slash == std::string::npos ? "" : indexFound.substr(0, slash + 1);
    const std::string indexName = indexFound.substr(dir.size());
    LevelSet set;
    // Appends to the set only when the file was read, so the order of the calls is the order of
    // the files. The index must be read first.
    auto read = [&](const std::string& path, const std::string& name) {
        std::string bytes;
        switch (files.ReadAll(path, MaxLevelFileBytes, bytes)) {
            case console::FileResult::Done:
                set.files.push_back({name, std::move(bytes)});
                return Result::Done();
            case console::FileResult::NotFound:
                return Result::Failed(name + " is not there");
            case console::FileResult::TooLarge:
                return Result::Failed(name + " is larger than a level set's file may be (1 MiB)");
            default:
                return Result::Failed(name + " cannot be read");
        }
    };
    if (Result indexRead = read(indexFound, indexName); !indexRead.Ok()) return Failed(indexRead.Message());
    const std::vector<std::string> names = IndexedLevelNames(set.files.front().bytes);
    if (Result checked = CheckLevelNames(indexName, names); !checked.Ok()) return Failed(checked.Message());
    for (const std::string& name : names) {
        // The file is stored under the name the index gives, not the path it was found at, because
        // unpacking compares the names with the index again.
        if (Result levelRead = read(files.Find(dir + name), name); !levelRead.Ok()) {
            return Failed(levelRead.Message() + " (named by " + indexName + ")");
        }
    }
    // Measured on the packed form, so the header and the size lines count towards the limit as
    // well.
    if (PackLevelSet(set.files).size() > MaxLevelSetBytes)
        return Failed("the level set is larger than 1 MiB");
    return set;
}

std::string PackLevelSet(const std::vector<LevelSetFile>& files) {
    std::string parcel = LevelSetHeader;
    for (const LevelSetFile& file : files) {
        // Nothing separates the bytes of one file from the next; the size alone tells where the
        // next line starts. A file A of five bytes becomes "5 A", a line feed and the five bytes.
        parcel += std::to_string(file.bytes.size()) + ' ' + file.name + '\n';
        parcel += file.bytes;
    }
    return parcel;
}

LevelSet UnpackLevelSet(std::string_view parcel) {
    if (parcel.size() > MaxLevelSetBytes) return Failed("the level set is larger than 1 MiB");
    const std::string_view header = LevelSetHeader;
    if (parcel.substr(0, header.size()) != header) return Failed("this is no Vormlin level set");
    parcel.remove_prefix(header.size());
    LevelSet set;
    while (!parcel.empty()) {
        // Tested before a file is added: the index and 64 levels make 65 files, and a 66th is
        // refused.
        if (set.files.size() > MaxLinkLevels)
            return Failed("the level set holds more files than 64 levels need");
        const std::size_t lineEnd = parcel.find('\n');
        const std::size_t blank = parcel.find(' ');
        // A blank after the line end belongs to later bytes, so this line has no name.
        if (lineEnd == std::string_view::npos || blank == std::string_view::npos || blank > lineEnd) {
            return Failed("the level set is damaged");
        }
        std::size_t size = 0;
        const auto [end, error] = std::from_chars(parcel.data(), parcel.data() + blank, size);
        // The digits must reach right up to the blank: "12x" stops early and is refused, as is a
        // number too large for size_t.
        if (error != std::errc() || end != parcel.data() + blank || blank == 0) {
            return Failed("the level set is damaged");
        }
        LevelSetFile file;
        file.name = std::string(parcel.substr(blank + 1, lineEnd - blank - 1));
        if (!PlainName(file.name)) return Failed("the level set holds a file name that is not plain");
        parcel.remove_prefix(lineEnd + 1);
        // Compared with what is left after the size line; without this substr would quietly return
        // a shorter file.
        if (size > parcel.size()) return Failed("the level set is cut short");
        file.bytes = std::string(parcel.substr(0, size));
        parcel.remove_prefix(size);
        const bool twice = std::any_of(set.files.begin(), set.files.end(),
                                       [&](const LevelSetFile& f) { return SameName(f.name, file.name); });
        if (twice) return Failed("the level set holds " + file.name + " twice");
        set.files.push_back(std::move(file));
    }
    if (set.files.empty()) return Failed("the level set holds no index");
    const std::vector<std::string> names = IndexedLevelNames(set.files.front().bytes);
    if (Result checked = CheckLevelNames(set.files.front().name, names); !checked.Ok()) {
        return Failed(checked.Message());
    }
    // The list is not empty here, so taking one away for the index cannot wrap below zero.
    if (names.size() != set.files.size() - 1)
        return Failed("the level set's files are not the ones its index names");
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Level i stands at i + 1, behind the index. With the counts equal, this leaves no file
        // unnamed and no name without its file.
        if (!SameName(names[i], set.files[i + 1].name)) {
            return Failed("the level set's files are not the ones its index names");
        }
    }
    return set;
}

std::string Base64Url(std::string_view bytes) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    // Positions past the end read as zero, which fills up the last group of three.
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    std::string text;
    // Rounds up to whole groups: four bytes reserve eight letters, though only six are written.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned value = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        // Three bytes make four letters; the last one, one or two bytes, makes two or three.
        const std::size_t letters = std::min<std::size_t>(bytes.size() - i, 3) + 1;
        // Takes six bits at a time from the top. The single byte 0x4D gives the value 0x4D0000,
        // whose first two groups are 19 and 16: "TQ".
        for (std::size_t n = 0; n < letters; ++n) text += Letters[(value >> (18 - 6 * n)) & 63];
    }
    return text;
}

}  // namespace host::common::levels
