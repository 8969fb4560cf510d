#pragma once
// A level set as one parcel of bytes, the form a set takes inside a shared
// link: the index and every level file it names, read with the game's own
// reader of the index, packed one after another behind a header line, and
// unpacked again under bounds that no parcel from a stranger can pass (at
// most 64 levels, 1 MiB in all, plain file names only). Pure data over
// console::GameFiles: nothing here prints, compresses or knows a host.
//
// The parcel (docs/levels.md, "Sharing a level set as a link"):
//   VORMLIN-LEVELS 1 LF
//   then for every file: SIZE SP NAME LF, followed by exactly SIZE bytes,
//   the index first, its level files after it in the order it names them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/game_files.h"
#include "host/common/program/result.h"

namespace host::common::inline levels {

inline constexpr const char* LevelSetHeader = "VORMLIN-LEVELS 1\n";
// Bounds of a parcel, and of each file of a level set the page keeps.
inline constexpr std::size_t MaxLevelSetBytes = std::size_t{1} << 20;
inline constexpr std::size_t MaxLevelFileBytes = console::MaxGameFileBytes;  // as the game reads
inline constexpr std::size_t MaxLinkLevels = 64;
inline constexpr std::size_t MaxLevelFileNameLength = 64;

struct LevelSetFile {
    std::string name;
    std::string bytes;
};

struct LevelSet {
    std::vector<LevelSetFile> files;  // the index first
    Result result = Result::Done();
};

// The names of the level files the index `bytes` gives, as the game reads
// them, each once, in their order.
std::vector<std::string> IndexedLevelNames(const std::string& bytes);

// The index at `indexPath` and the level files it names, found as the game
// finds them beside it; failed when one is missing, unreadable, larger than
// MaxLevelFileBytes, outside the index's directory, or when the whole would
// pass the parcel's bounds.
LevelSet ReadLevelSet(console::GameFiles& files, const std::string& indexPath);

std::string PackLevelSet(const std::vector<LevelSetFile>& files);

// The files of a parcel, checked: the header, every size and name, the
// bounds, and that the index names exactly the level files that follow it.
LevelSet UnpackLevelSet(std::string_view parcel);

// base64url without padding (RFC 4648, section 5), the letters of a link.
std::string Base64Url(std::string_view bytes);

}  // namespace host::common::levels
