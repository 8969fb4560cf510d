#include "host/common/system/windows_library.h"

#include <windows.h>

#include <string>

#include "host/common/system/windows_text.h"

namespace host::common::inline system {

namespace {

thread_local std::string lastError;
thread_local bool errorTold = true;

void* Remember(void* result, const std::string& what) {
    if (result == nullptr) {
        lastError = what + ": " + SystemErrorText(::GetLastError());
        errorTold = false;
    }
    return result;
}

}  // namespace

void* OpenLibrary(const wchar_t* path) {
    // The search that the module's own folder starts, so that SDL2.dll beside
    // the module is found whatever the current directory.
    return Remember(reinterpret_cast<void*>(::LoadLibraryExW(
                        path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)),
                    Utf8Of(path));
}

void* OpenLibrary(const char* path) { return OpenLibrary(WideOf(path).c_str()); }

void* LibraryEntry(void* library, const char* name) {
    return Remember(reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name)), name);
}

const char* LastLibraryError() {
    if (errorTold) return nullptr;
    errorTold = true;
    return lastError.c_str();
}

}  // namespace host::common::system
