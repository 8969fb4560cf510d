/*
 * Makes a link out of a level set, with zlib loaded at run time instead of linked in. ExportLink
 * reads and packs the set, Deflate compresses it through the functions OpenZlib looked up, and the
 * result goes in base64url behind the fragment key. A library that does not load and a failed
 * compression both reach the caller as the same message, which names the library. Built without
 * zlib's header, Deflate always fails, so a set that reads well still ends in that message.
 */
#include "host/common/levels/level_link.h"

#include <dlfcn.h>
#if __has_include(<zlib.h>)
#include <zlib.h>
#define VORMLIN_HAS_ZLIB 1
#endif

#include <optional>

#include "host/common/levels/level_set.h"

namespace host::common::inline levels {

namespace {

#ifdef VORMLIN_HAS_ZLIB
// zlib is opened only when a link is made, as libpng is for a picture, so
// that no other run loads it. The library is the one the header was made for.
constexpr const char* ZlibLibraryName = "libz.so.1";

// The types come from the header's own declarations, so the compiler checks calls through these
// pointers like direct ones.
struct Zlib {
    decltype(&deflateInit2_) init = nullptr;
    decltype(&deflateBound) bound = nullptr;
    decltype(&::deflate) compress = nullptr;
    decltype(&deflateEnd) end = nullptr;
};

// Casts the symbol to the type of the pointer it fills; false when the library has no such name.
template <class Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const Zlib* OpenZlib() {
    // The static runs the lookup once, at the first call, and keeps a failure as well: later calls
    // do not try again. On success the library stays open, since the pointers lead into it.
    static const std::optional<Zlib> opened = []() -> std::optional<Zlib> {
        void* library = ::dlopen(ZlibLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        Zlib zlib;
        if (Find(library, "deflateInit2_", zlib.init) && Find(library, "deflateBound", zlib.bound) &&
            Find(library, "deflate", zlib.compress) && Find(library, "deflateEnd", zlib.end))
            return zlib;
        ::dlclose(library);
        return std::nullopt;
    }();
    return opened ? &*opened : nullptr;
}

// Raw deflate (no zlib header, no checksum): what a browser's
// DecompressionStream("deflate-raw") reads.
bool Deflate(const std::string& bytes, std::string& out) {
    const Zlib* zlib = OpenZlib();
    if (zlib == nullptr) return false;
    z_stream stream{};
    constexpr int RawWindowBits = -15;
    constexpr int MostMemory = 9;
    // deflateInit2 is a macro that adds the header's version and the size of z_stream. Calling the
    // function itself means passing both by hand; zlib refuses a stream whose layout does not
    // match.
    if (zlib->init(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, RawWindowBits, MostMemory, Z_DEFAULT_STRATEGY,
                   ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
        return false;
    }
    out.resize(zlib->bound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = zlib->compress(&stream, Z_FINISH);
    // total_out is the length really written; the buffer was sized for the worst case.
    out.resize(stream.total_out);
    zlib->end(&stream);
    return status == Z_STREAM_END;
}

#else
// A build without zlib's header (the Windows build) makes no links.
constexpr const char* ZlibLibraryName = "zlib";
bool Deflate(const std::string&, std::string&) { return false; }
#endif

}  // namespace

Result ExportLink(console::GameFiles& files, const std::string& indexPath, const std::string& pageUrl,
                  std::string& link) {
    const LevelSet set = ReadLevelSet(files, indexPath);
    if (!set.result.Ok()) return Result::Failed(indexPath + ": " + set.result.Message());
    std::string deflated;
    if (!Deflate(PackLevelSet(set.files), deflated))
        return Result::Failed(indexPath + std::string(": the set could not be compressed (zlib, ") +
                              ZlibLibraryName + ")");
    link = LinkFragmentKey + Base64Url(deflated);
    // An old fragment is dropped first, so the link holds one "#" before the key.
    if (!pageUrl.empty()) link = pageUrl.substr(0, pageUrl.find('#')) + "#" + link;
    return Result::Done();
}

}  // namespace host::common::levels
