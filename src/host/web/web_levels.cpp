// The page's level sets, read with the game's own reader of the index: the
// names an index gives (so that the page keeps only those files of a picked
// folder), and the parcel of a shared link packed and unpacked
// (host/common/levels/level_set.h). The page hands files in and out through the
// module's memory file system; each call answers 1 when done, 0 with the
// reason written to `outPath`.

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "host/common/levels/level_set.h"
#include "host/common/system/posix_game_files.h"

namespace {

namespace common = host::common;

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int Answer(const char* outPath, const std::string& bytes, bool done) {
    return WriteFile(outPath, bytes) && done ? 1 : 0;
}

}  // namespace

extern "C" {

// The level files the index at `indexPath` names, one a line.
EMSCRIPTEN_KEEPALIVE int vormlin_web_index_names(const char* indexPath, const char* outPath) {
    common::PosixGameFiles files;
    std::string bytes;
    if (files.ReadAll(indexPath, common::MaxLevelFileBytes, bytes) != console::FileResult::Done) {
        return Answer(outPath, "the index cannot be read, or is larger than 1 MiB", false);
    }
    std::string names;
    for (const std::string& name : common::IndexedLevelNames(bytes)) names += name + '\n';
    return Answer(outPath, names, true);
}

// The parcel of the index at `indexPath` and its level files.
EMSCRIPTEN_KEEPALIVE int vormlin_web_pack_set(const char* indexPath, const char* outPath) {
    common::PosixGameFiles files;
    const common::LevelSet set = common::ReadLevelSet(files, indexPath);
    if (!set.result.Ok()) return Answer(outPath, set.result.Message(), false);
    return Answer(outPath, common::PackLevelSet(set.files), true);
}

// The files of the parcel at `parcelPath`, written into the directory `dir`
// (which exists), their names one a line in `outPath`, the index first.
EMSCRIPTEN_KEEPALIVE int vormlin_web_unpack_set(const char* parcelPath, const char* dir,
                                                const char* outPath) {
    common::PosixGameFiles files;
    std::string parcel;
    if (files.ReadAll(parcelPath, common::MaxLevelSetBytes, parcel) != console::FileResult::Done) {
        return Answer(outPath, "the level set is larger than 1 MiB", false);
    }
    const common::LevelSet set = common::UnpackLevelSet(parcel);
    if (!set.result.Ok()) return Answer(outPath, set.result.Message(), false);
    std::string names;
    for (const common::LevelSetFile& file : set.files) {
        if (!WriteFile(std::string(dir) + "/" + file.name, file.bytes)) {
            return Answer(outPath, "the level set could not be unpacked", false);
        }
        names += file.name + '\n';
    }
    return Answer(outPath, names, true);
}

}  // extern "C"
