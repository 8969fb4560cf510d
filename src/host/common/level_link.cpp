/*
 * Turns a level set into a link: ExportLink reads the set through its index, packs it into one
 * string, has Deflate compress that and writes the result in base64url behind the fragment key. A
 * failure to read or to compress comes back with the index path in front, and `link` is then left
 * as it was.
 */
#include "host/common/level_link.h"

#include <zlib.h>

#include "host/common/level_set.h"

namespace host::common {

namespace {

// Raw deflate (no zlib header, no checksum): what a browser's
// DecompressionStream("deflate-raw") reads.
bool Deflate(const std::string& bytes, std::string& out) {
    z_stream stream{};
    constexpr int RawWindowBits = -15;
    constexpr int MostMemory = 9;
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, RawWindowBits, MostMemory, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // The bound holds for the settings given at init, so one call with Z_FINISH has room to end
    // the stream.
    out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound down to the bytes written.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

}  // namespace

Result ExportLink(console::GameFiles& files, const std::string& indexPath, const std::string& pageUrl,
                  std::string& link) {
    const LevelSet set = ReadLevelSet(files, indexPath);
    if (!set.result.Ok()) return Result::Failed(indexPath + ": " + set.result.Message());
    std::string deflated;
    if (!Deflate(PackLevelSet(set.files), deflated)) return Result::Failed(indexPath + ": the set could not be compressed");
    link = LinkFragmentKey + Base64Url(deflated);
    // With "page#old" only "page" is kept; without a "#", find gives npos and substr keeps the
    // whole address.
    if (!pageUrl.empty()) link = pageUrl.substr(0, pageUrl.find('#')) + "#" + link;
    return Result::Done();
}

}  // namespace host::common
