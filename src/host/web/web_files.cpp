/*
 * Replaces a file through the POSIX base class and, once that reports Done, hands the page's
 * script its own copy of the bytes.
 */
#include "host/web/web_files.h"

#include <emscripten.h>

namespace host::web {

namespace {

// clang-format off
EM_JS(void, PageSaved, (const char* name, const char* bytes, int count), {
    Module.page.saved(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});
// clang-format on

}  // namespace

console::FileResult WebGameFiles::Replace(const std::string& path, std::string_view bytes) {
    const console::FileResult result = PosixGameFiles::Replace(path, bytes);
    if (result == console::FileResult::Done) {
        // "a/b.dat" gives "b.dat"; a path without a slash is the name already.
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The call copies the bytes out before returning, so `bytes` need not outlive it.
        PageSaved(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
    return result;
}

}  // namespace host::web
