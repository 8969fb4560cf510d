#include "host/web/web_files.h"

#include <emscripten.h>

namespace host::web {

namespace {

// clang-format off
EM_JS(void, PageSaved, (const char* name, const char* bytes, int count), {
    Module.page.saved(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});
// A page that runs the game on the virtual clock shares its files with no
// other tab and has no lock: its run never waits for the browser.
EM_JS(int, PageHasScoreLock, (), { return Module.page.lockScores ? 1 : 0; });
EM_ASYNC_JS(void, PageLockScores, (const char* path, const char* name), {
    await Module.page.lockScores(UTF8ToString(path), UTF8ToString(name));
});
EM_JS(void, PageUnlockScores, (), {
    if (Module.page.unlockScores) Module.page.unlockScores();
});
// clang-format on

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The page's lock, held over the game's own lock in the module's files.
class PageLock : public console::FileLock {
public:
    explicit PageLock(std::unique_ptr<console::FileLock> inner) : inner_(std::move(inner)) {}
    ~PageLock() override { PageUnlockScores(); }
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;

private:
    std::unique_ptr<console::FileLock> inner_;
};

}  // namespace

console::FileResult WebGameFiles::Replace(const std::string& path, std::string_view bytes) {
    const console::FileResult result = PosixGameFiles::Replace(path, bytes);
    if (result == console::FileResult::Done) {
        const std::string name = BaseName(path);
        PageSaved(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    }
    return result;
}

console::FileResult WebGameFiles::Lock(const std::string& path, std::unique_ptr<console::FileLock>& lock) {
    std::unique_ptr<console::FileLock> inner;
    const console::FileResult result = PosixGameFiles::Lock(path, inner);
    if (result != console::FileResult::Done || !PageHasScoreLock()) {
        lock = std::move(inner);
        return result;
    }
    PageLockScores(path.c_str(), BaseName(path).c_str());
    lock = std::make_unique<PageLock>(std::move(inner));
    return result;
}

}  // namespace host::web
