// A shared link's level set as a stranger may send it, damaged any way: the
// unpacker either refuses it with a reason and no files, or gives files within
// the bounds, with plain names, that pack back to exactly the bytes it read.

#include <string>

#include "fuzz/fuzz_support.h"
#include "host/common/levels/level_set.h"

namespace fuzz {

int LevelSetInput(const std::uint8_t* data, std::size_t size) {
    namespace common = host::common;
    const std::string_view parcel = AsText(data, size);
    const common::LevelSet set = common::UnpackLevelSet(parcel);
    if (!set.result.Ok()) {
        FUZZ_CHECK(set.files.empty());
        FUZZ_CHECK(!set.result.Message().empty());
        return 0;
    }
    FUZZ_CHECK(parcel.size() <= common::MaxLevelSetBytes);
    FUZZ_CHECK(set.files.size() >= 2);
    FUZZ_CHECK(set.files.size() <= common::MaxLinkLevels + 1);
    for (const common::LevelSetFile& file : set.files) {
        FUZZ_CHECK(!file.name.empty() && file.name.size() <= common::MaxLevelFileNameLength);
        FUZZ_CHECK(file.name.find_first_of("/\\:") == std::string::npos);
        FUZZ_CHECK(file.name != "." && file.name != "..");
    }
    FUZZ_CHECK(common::PackLevelSet(set.files) == parcel);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::LevelSetInput)
